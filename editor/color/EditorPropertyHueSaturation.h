/*
 * Declares a page whose state lives in m_channels: the slots and loadActionProperty write the
 * channels, buildActionProperty turns them into parameters for the worker, and processFinished
 * keeps what comes back in m_result. The public getters give direct access to the page's own
 * controls.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoHueSlider;
class CoSliderBox;
class FilterHueSaturationWorker;
class QComboBox;

// The "HueSaturatioin" page: hue, saturation and lightness for the whole picture or one of six
// colour ranges whose extent on the hue circle can be dragged, and the amount over the source.
class EditorPropertyHueSaturation : public EditorPropertyWidget {
    Q_OBJECT
public:
    enum { ChannelCount = 7 };

    explicit EditorPropertyHueSaturation(EditorArea* area, QWidget* parent = nullptr);
    // Defined where FilterHueSaturationWorker is a complete type, as deleting m_worker needs.
    ~EditorPropertyHueSaturation() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    // The default hue range of a channel (0 master .. 6 magentas), four degrees.
    static const int* defaultRange(int channel);

    QImage resultImage() const { return m_result; }
    QComboBox* channelBox() const { return m_channelBox; }
    CoHueSlider* hueRangeSlider() const { return m_hueSlider; }
    CoSliderBox* hueBox() const { return m_hue; }
    CoSliderBox* saturationBox() const { return m_saturation; }
    CoSliderBox* lightnessBox() const { return m_lightness; }
    CoSliderBox* amountBox() const { return m_amount; }
    int firstModifiedChannel() const;

public slots:
    void onChannelButtonClicked(int index);
    void onGroupButtonClicked(int id);
    void onSliderBoxValueChanged();
    void onButtonClicked();
    void onValueChanged();
    void onHueChanged();

private:
    struct Channel {
        int hue = 0;
        int saturation = 0;
        int lightness = 0;
        // Degrees on the hue circle, which may run across 0, as 315, 345, 15, 45 do for the reds.
        int range[4] = {0, 0, 0, 0};
    };
    bool isModified(int channel) const;
    void syncSliders(int channel);
    bool updateButtons();
    void resetValues();
    // Call resetValues first: an action without the seven-channel mark leaves the channels as they
    // are.
    void loadValues(const QVariantMap& parameters);
    void processNow();

    QComboBox* m_channelBox = nullptr;
    CoHueSlider* m_hueSlider = nullptr;
    CoSliderBox* m_hue = nullptr;
    CoSliderBox* m_saturation = nullptr;
    CoSliderBox* m_lightness = nullptr;
    CoSliderBox* m_amount = nullptr;
    // The sliders show one entry at a time; the other channels exist only here. Index 0 is the
    // master.
    Channel m_channels[ChannelCount];
    FilterHueSaturationWorker* m_worker = nullptr;
    // Null until a run succeeds, and again after deactivate.
    QImage m_result;
};
