/*
 * Declares a page that shows one of two sets of sliders according to m_mode and keeps the last
 * finished image. One worker, deleted by the page, serves the runs, and the state holder captures
 * the sliders with each kept image so that a cancel can go back.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoSliderBox;
class FilterDenoiseWorker;
class QButtonGroup;
class QRadioButton;
class WidgetStateHolder;

// The "Reduce Noise" page: luminance and colour noise thresholds of the wavelet shrinkage in YCC.
// In testing mode it also offers the softness of both and five other modes of the worker, which
// share one amount slider.
class EditorPropertyDenoise : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyDenoise(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyDenoise() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    // Shows or hides both softness sliders together; the index is ignored.
    void moreButtonToggled(int index, bool on) override;

    int mode() const { return m_mode; }
    QButtonGroup* modeGroup() const { return m_modes; }
    // Null for a mode without a button, which outside testing mode means all but the wavelet mode.
    QRadioButton* modeButton(int id) const;
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* luminanceBox() const { return m_luminance; }
    CoSliderBox* colourBox() const { return m_colour; }
    QWidget* softnessContainer() const { return m_softness; }
    CoSliderBox* luminanceSoftnessBox() const { return m_luminanceSoftness; }
    CoSliderBox* colourSoftnessBox() const { return m_colourSoftness; }
    FilterDenoiseWorker* worker() const { return m_worker; }
    WidgetStateHolder* stateHolder() const { return m_holder; }
    QImage resultImage() const { return m_result; }

public slots:
    // Also called directly, once after a load and once after a mode change.
    void onValueChanged();
    void onButtonClicked();
    void onNoiseTypeButtonClicked(int id);

private:
    void updateControlVisibility();

    // Button id in m_modes and the type written to the property; a load may set one that has no
    // button.
    int m_mode = 9;
    // Read once in the constructor, where it decides which mode buttons exist.
    bool m_testing = false;
    QButtonGroup* m_modes = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_luminance = nullptr;
    CoSliderBox* m_colour = nullptr;
    QWidget* m_softness = nullptr;
    CoSliderBox* m_luminanceSoftness = nullptr;
    CoSliderBox* m_colourSoftness = nullptr;
    WidgetStateHolder* m_holder = nullptr;
    FilterDenoiseWorker* m_worker = nullptr;
    QImage m_result;
};
