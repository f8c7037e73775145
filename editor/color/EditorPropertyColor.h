#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class EditorColorControls;
class Filter3DlutManagerWorker;

// The "Color" page: the colour panel's controls in the side panel; their whole set of colour
// operations runs through the table-baking worker.
class EditorPropertyColor : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColor(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColor() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // The controls differ from their defaults and, while the mask layer shows, the mask is usable.
    bool isChanged() const;

    QImage resultImage() const { return m_result; }
    EditorColorControls* controls() const { return m_controls; }
    Filter3DlutManagerWorker* worker() const { return m_worker; }

public slots:
    void onParameterChanged();
    void onButtonClicked();

private:
    void updateButtons();

    EditorColorControls* m_controls = nullptr;
    Filter3DlutManagerWorker* m_worker = nullptr;
    QImage m_result;
};
