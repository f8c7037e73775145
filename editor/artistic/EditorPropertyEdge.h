#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterEdgeWorker;
class QButtonGroup;

// The "Edge" page: Sobel or Canny-style edges and their strength "amount"; every committed
// change runs the worker on the full-size photo.
class EditorPropertyEdge : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyEdge(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyEdge() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* amountBox() const { return m_amount; }
    QButtonGroup* typeGroup() const { return m_types; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    FilterEdgeWorker* m_worker;
    QButtonGroup* m_types = nullptr;
    CoSliderBox* m_amount = nullptr;
    QImage m_result;
};
