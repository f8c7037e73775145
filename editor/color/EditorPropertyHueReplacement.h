#pragma once

#include "editor/color/EditorKeyColorPage.h"

class CoSlider;
class CoSliderBox;
class FilterHueReplacementWorker;
class QButtonGroup;

// The "Replace Color" page of the "HueReplacement" action: a key colour picked on the photo or
// chosen among twelve hues, black and white; the pixels of about its hue turn by the new hue's
// difference and have their saturation and lightness scaled.
class EditorPropertyHueReplacement : public EditorKeyColorPage {
    Q_OBJECT
public:
    explicit EditorPropertyHueReplacement(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHueReplacement() override;

    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;

    // The key colour (ARGB) of a swatch mode 1..14; 0 for the picker.
    static quint32 swatchColor(int mode);

    QFrame* keyFrame() const { return m_keyFrame; }
    QFrame* optionsFrame() const { return m_optionsFrame; }
    CoSliderBox* rangeBox() const { return m_range; }
    CoSlider* hueSlider() const { return m_hue; }
    CoSliderBox* saturationBox() const { return m_saturation; }
    CoSliderBox* lightnessBox() const { return m_lightness; }

public slots:
    void onModeButtonClicked(int id);
    void onParameterChanged();

protected:
    void colorPicked() override { onParameterChanged(); }

private:
    FilterHueReplacementWorker* m_worker;
    QFrame* m_optionsFrame = nullptr;
    CoSliderBox* m_range = nullptr;
    CoSlider* m_hue = nullptr;
    CoSliderBox* m_saturation = nullptr;
    CoSliderBox* m_lightness = nullptr;
};
