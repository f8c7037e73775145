#pragma once

#include "editor/distort/MarginPageSupport.h"
#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QImage>
#include <QPoint>

class BackgroundBrushButton;
class CoIconButton;
class CoSliderBox;
class FilterMarginWorker;
class QCheckBox;

// The "Margin" page: margins around the photo or inside its edges, in pixels or percent, with
// rounded corners and a fill. Every change previews on the full-size photo; the editor's objects
// move with the photo while the canvas grows, and go back on cancel.
class EditorPropertyMargin : public EditorPropertyWidget {
    Q_OBJECT
public:
    // Slider indexes of the margin rows.
    enum Side { AllSides = 0, Top, Bottom, Left, Right, SideCount };

    explicit EditorPropertyMargin(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMargin() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QPoint centreShift() const { return m_shift.offset(); }
    QCheckBox* insideBox() const { return m_insideBox; }
    CoIconButton* marginUnitSwitch() const { return m_marginUnit; }
    CoIconButton* roundUnitSwitch() const { return m_roundUnit; }
    CoSliderBox* pixelSlider(int side) const { return m_pixel[side]; }
    CoSliderBox* percentSlider(int side) const { return m_percent[side]; }
    CoSliderBox* roundPixelSlider() const { return m_roundPixel; }
    CoSliderBox* roundPercentSlider() const { return m_roundPercentBox; }
    BackgroundBrushButton* fillButton() const { return m_fillButton; }

public slots:
    void onSliderTemporaryChanged();
    void onValueChanged();
    void onButtonClicked();

private:
    void copyToSides(CoSliderBox** sliders, int value);
    void limitPixelRanges();
    void updateUnitVisibility();
    void updateApplyEnabled(const QVariantMap& parameters);

    QCheckBox* m_insideBox = nullptr;
    CoIconButton* m_marginUnit = nullptr;
    CoIconButton* m_roundUnit = nullptr;
    CoSliderBox* m_pixel[SideCount] = {};
    CoSliderBox* m_percent[SideCount] = {};
    CoSliderBox* m_roundPixel = nullptr;
    CoSliderBox* m_roundPercentBox = nullptr;
    BackgroundBrushButton* m_fillButton = nullptr;
    FilterMarginWorker* m_worker = nullptr;
    QImage m_result;
    MarginObjectShift m_shift;
};
