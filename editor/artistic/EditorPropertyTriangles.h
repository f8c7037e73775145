#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class FilterTrianglesWorker;
class QButtonGroup;
class QCheckBox;
class WidgetStateHolder;

// The "Triangles" page: low-poly detail, white borders and the uniform spread. Every change runs
// the worker on the whole photo at once; its cache makes a borders-only change a redraw.
class EditorPropertyTriangles : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyTriangles(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyTriangles() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QButtonGroup* detailGroup() const { return m_detail; }
    QCheckBox* bordersBox() const { return m_borders; }
    QCheckBox* uniformBox() const { return m_uniform; }
    WidgetStateHolder* stateHolder() const { return m_holder; }
    FilterTrianglesWorker* worker() const { return m_worker; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    WidgetStateHolder* m_holder = nullptr;
    QButtonGroup* m_detail = nullptr;
    QCheckBox* m_borders = nullptr;
    QCheckBox* m_uniform = nullptr;
    QImage m_result;
    FilterTrianglesWorker* m_worker = nullptr;
};
