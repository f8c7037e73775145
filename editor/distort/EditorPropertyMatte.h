#pragma once

#include "editor/distort/MarginPageSupport.h"
#include "editor/shell/pages/EditorPropertyWidget.h"

#include <QImage>
#include <QPoint>

class CoBrushButton;
class CoIconButton;
class CoSliderBox;
class FilterMatteWorker;

// The "Matte" page: margins around the photo as on the margin page, a matte picture or fill
// behind it and the photo's opacity over the matte. Every change previews on the full-size
// photo; the editor's objects move with the photo while the canvas grows, and go back on cancel.
class EditorPropertyMatte : public EditorPropertyWidget {
    Q_OBJECT
public:
    // Slider indexes of the margin rows.
    enum Side { AllSides = 0, Top, Bottom, Left, Right, SideCount };

    explicit EditorPropertyMatte(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMatte() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void refreshPreview() override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result; }
    QImage matteImage() const { return m_picture; }
    QPoint centreShift() const { return m_shift.offset(); }
    CoIconButton* unitSwitch() const { return m_unit; }
    CoSliderBox* pixelSlider(int side) const { return m_pixel[side]; }
    CoSliderBox* percentSlider(int side) const { return m_percent[side]; }
    CoSliderBox* opacitySlider() const { return m_opacity; }
    CoIconButton* pictureButton() const { return m_pictureButton; }
    CoBrushButton* fillButton() const { return m_fill; }

public slots:
    void onSliderTemporaryChanged();
    void onValueChanged();
    void onButtonClicked();

private:
    void copyToSides(CoSliderBox** sliders, int value);
    void updateUnitVisibility();
    void choosePicture();

    CoIconButton* m_unit = nullptr;
    CoSliderBox* m_pixel[SideCount] = {};
    CoSliderBox* m_percent[SideCount] = {};
    CoSliderBox* m_opacity = nullptr;
    CoIconButton* m_pictureButton = nullptr;
    CoBrushButton* m_fill = nullptr;
    FilterMatteWorker* m_worker = nullptr;
    QImage m_picture;
    QImage m_result;
    MarginObjectShift m_shift;
};
