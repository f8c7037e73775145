#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSliderBox;
class FilterBlendImageWorker;

// The "Posterization" page: every colour channel goes to 0 or 255 (the photo, blurred first
// if asked, hard-mixed with itself), mixed back into the photo by an amount.
class EditorPropertyPosterization : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyPosterization(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyPosterization() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* blurBox() const { return m_blur; }
    FilterBlendImageWorker* worker() const { return m_worker; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    FilterBlendImageWorker* m_worker;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_blur = nullptr;
    QImage m_result;
};
