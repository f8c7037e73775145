#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSliderBox;
class FilterMattingWorker;

// The matting page: the photo's foreground matte from the matting model as preview and result.
// Its one slider travels in the action and does not change the matte.
class EditorPropertyMatting : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyMatting(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMatting() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* amountBox() const { return m_amount; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    FilterMattingWorker* m_worker;
    CoSliderBox* m_amount = nullptr;
    QImage m_result;
};
