/*
 * Declares the calls by which the page is driven: startProcessing() takes a source image with the
 * ActionProperty describing the settings, and processFinished() takes the result with its property
 * and a result code. The preview and resultImage() both read m_result. The control getters hand
 * out the widgets themselves rather than their values, so a caller can change the page through
 * them.
 */
#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoBrushButton;
class CoIconButton;
class CoSliderBox;
class EditorPointSelectFrame;
class FilterRadialSpeedLinesWorker;
class QButtonGroup;

// The radial speed lines page: rays or streaks from a picked centre, five lettered types, a
// refresh button for a new random draw, density, thickness and inner radius, and the fill.
class EditorPropertyRadialSpeedLines : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorPropertyRadialSpeedLines(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyRadialSpeedLines() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    void resetControls();

    QImage resultImage() const { return m_result; }
    int seed() const { return m_seed; }
    QButtonGroup* typeGroup() const { return m_types; }
    CoIconButton* refreshButton() const { return m_refresh; }
    CoSliderBox* densityBox() const { return m_density; }
    CoSliderBox* thicknessBox() const { return m_thickness; }
    CoSliderBox* innerRadiusBox() const { return m_innerRadius; }
    CoBrushButton* fillButton() const { return m_fill; }
    EditorPointSelectFrame* pointFrame() const { return m_point; }

public slots:
    void onValueChanged();
    // The parameter matches QButtonGroup::buttonClicked(QAbstractButton*), so a group can be
    // connected to it directly.
    void onButtonGroupClicked(QAbstractButton* button);
    void onButtonClicked();

private:
    // Has no default initialiser, unlike the pointers below, so the constructor must set it.
    FilterRadialSpeedLinesWorker* m_worker;
    int m_seed = 0;
    QButtonGroup* m_types = nullptr;
    CoIconButton* m_refresh = nullptr;
    CoSliderBox* m_density = nullptr;
    CoSliderBox* m_thickness = nullptr;
    CoSliderBox* m_innerRadius = nullptr;
    CoBrushButton* m_fill = nullptr;
    EditorPointSelectFrame* m_point = nullptr;
    // Null until a first result is stored; returning it by value is cheap because QImage shares
    // its pixels.
    QImage m_result;
};
