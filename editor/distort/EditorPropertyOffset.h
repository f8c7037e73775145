/*
 * Declares the page that shifts the photo: the overrides serve the preview and apply steps of
 * EditorPropertyWidget, and the two slots receive the signals of the page's controls and bottom
 * buttons.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>

class CoIconButton;
class CoSliderBox;
class FilterOffsetWorker;

// The "Offset" page: shifts the photo with wrap-around by X and Y, in pixels or percent of its
// size. Every change previews on the full-size photo.
class EditorPropertyOffset : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyOffset(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyOffset() override;

    void activate() override;
    void deactivate() override;
    // Null until a run has succeeded, and again after deactivate().
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    CoIconButton* unitSwitch() const { return m_unit; }
    CoSliderBox* xPixelSlider() const { return m_xPixel; }
    CoSliderBox* xPercentSlider() const { return m_xPercent; }
    CoSliderBox* yPixelSlider() const { return m_yPixel; }
    CoSliderBox* yPercentSlider() const { return m_yPercent; }

public slots:
    void onValueChanged();
    void onButtonClicked();

private:
    void updateUnitVisibility();
    void updateApplyEnabled(const QVariantMap& parameters);

    // Checked means percent, which is also the starting state.
    CoIconButton* m_unit = nullptr;
    // The pixel sliders get their range from the photo's size each time an action is loaded; the
    // percent sliders keep a fixed range.
    CoSliderBox* m_xPixel = nullptr;
    CoSliderBox* m_xPercent = nullptr;
    CoSliderBox* m_yPixel = nullptr;
    CoSliderBox* m_yPercent = nullptr;
    // Owned by the page; the destructor stops the runs before deleting it.
    FilterOffsetWorker* m_worker = nullptr;
    QImage m_result;
};
