#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoSlider;
class CoSliderBox;
class FilterSimpleWorker;

// The "Colorize" page: every pixel takes one hue (and the chosen saturation) at its own
// lightness, mixed with the photo by the amount, through the "Colorize" kernel.
class EditorPropertyColorize : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyColorize(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyColorize() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoSlider* hueSlider() const { return m_hue; }
    CoSliderBox* saturationBox() const { return m_saturation; }
    CoSliderBox* amountBox() const { return m_amount; }

public slots:
    void onParameterChanged();
    void onButtonClicked();

private:
    FilterSimpleWorker* m_worker;
    CoSlider* m_hue = nullptr;
    CoSliderBox* m_saturation = nullptr;
    CoSliderBox* m_amount = nullptr;
    QImage m_result;
};
