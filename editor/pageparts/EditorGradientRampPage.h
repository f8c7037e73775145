#pragma once

#include "editor/pageparts/EditorGradientPageBase.h"

class CoGradientStyleButton;
class EditorPointSelectFrame;

// A page laying a colour and opacity ramp (with favourites) over the photo in one of four
// shapes, reversed, turned, sized and centred on a point picked over a small copy of the
// photo, with an opacity. The constructor builds rows 0 to 5 of the options grid; the page
// may add rows after them, then calls finishPage.
class EditorGradientRampPage : public EditorGradientPageBase {
    Q_OBJECT
public:
    // The page owns worker.
    EditorGradientRampPage(EditorArea* area, QWidget* parent, FilterWorker* worker, const Setup& setup);

    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;

    CoGradientStyleButton* styleButton() const { return m_style; }
    CoSliderBox* angleBox() const { return m_angle; }
    CoSliderBox* scaleBox() const { return m_scale; }

public slots:
    void onSliderBoxValueChanged() override;

protected:
    // The shape without an angle.
    static constexpr int RadialStyle = 1;

    // The point frame below the grid, then the buttons and the mask.
    void finishPage();
    // The controls as a fresh page shows them; the caller blocks the signals.
    void resetRamp();
    // The frame reports its point once it shows the picture, which starts the first preview.
    void startFirstPreview();

    CoGradientStyleButton* m_style = nullptr;
    CoSliderBox* m_angle = nullptr;
    CoSliderBox* m_scale = nullptr;
    EditorPointSelectFrame* m_point = nullptr;
};
