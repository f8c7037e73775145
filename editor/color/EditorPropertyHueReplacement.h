#pragma once

#include "editor/shell/pages/EditorPropertyWidget.h"

class CoSlider;
class CoSliderBox;
class FilterHueReplacementWorker;
class QButtonGroup;

// The "Replace Color" page of the "HueReplacement" action: a key colour picked on the photo or
// chosen among twelve hues, black and white; the pixels of about its hue turn by the new hue's
// difference and have their saturation and lightness scaled.
class EditorPropertyHueReplacement : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyHueReplacement(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyHueReplacement() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void maskStateChanged(bool activated) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    // The key colour (ARGB) of a swatch mode 1..14; 0 for the picker.
    static quint32 swatchColor(int mode);

    QImage resultImage() const { return m_result; }
    int mode() const { return m_mode; }
    bool isPicked() const { return m_picked; }
    quint32 pickedColor() const { return m_pickedColor; }
    QButtonGroup* modeGroup() const { return m_group; }
    QFrame* keyFrame() const { return m_keyFrame; }
    QFrame* optionsFrame() const { return m_optionsFrame; }
    CoSliderBox* rangeBox() const { return m_range; }
    CoSlider* hueSlider() const { return m_hue; }
    CoSliderBox* saturationBox() const { return m_saturation; }
    CoSliderBox* lightnessBox() const { return m_lightness; }

public slots:
    void onModeButtonClicked(int id);
    void onParameterChanged();
    void onButtonClicked();

private:
    void setIdleControls();

    FilterHueReplacementWorker* m_worker;
    QButtonGroup* m_group = nullptr;
    QFrame* m_keyFrame = nullptr;
    QFrame* m_optionsFrame = nullptr;
    CoSliderBox* m_range = nullptr;
    CoSlider* m_hue = nullptr;
    CoSliderBox* m_saturation = nullptr;
    CoSliderBox* m_lightness = nullptr;
    int m_mode = 0;
    bool m_picked = false;
    quint32 m_pickedColor = 0;
    QImage m_result;
};
