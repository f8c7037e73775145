#pragma once

#include "common/widgets/CoPopup.h"

#include <QList>
#include <QPoint>

class CoSliderBox;
class QDialogButtonBox;
class QGridLayout;

// How a picked tile is drawn: scale, offset (percent of the tile), rotation and colour shift.
struct TilePlacement {
    double scale = 1.0;
    QPoint offset;
    int angle = 0;
    int hue = 0;
    int saturation = 0;

    bool isDefault() const
    {
        return scale == 1.0 && offset.isNull() && angle == 0 && hue == 0 && saturation == 0;
    }
};

// Base of the pattern, texture and image popups: their placement sliders (a popup without
// hue and saturation leaves those boxes null), the restore button and the OK/Cancel box.
class PlacementPopup : public CoPopup {
    Q_OBJECT
public:
    void setTracking(bool on);

    CoSliderBox* scaleBox() const { return m_scaleBox; }
    CoSliderBox* xBox() const { return m_xBox; }
    CoSliderBox* yBox() const { return m_yBox; }
    CoSliderBox* angleBox() const { return m_angleBox; }
    CoIconButton* restoreButton() const { return m_restoreButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

protected:
    explicit PlacementPopup(QWidget* parent);

    // The angle, hue and saturation (withColour), scale, X and Y rows from row on, their spin
    // boxes lined up; returns the row after them.
    int addSliderRows(QGridLayout* grid, int row, bool withColour, QWidget* parent);
    // The boxes there are, in row order: angle, hue, saturation, scale, X, Y.
    QList<CoSliderBox*> sliderBoxes() const;
    // Lines up the boxes and reports their changes to onSliderChanged.
    void connectSliders();
    // Shows the placement on the boxes without reporting it.
    void showPlacement(const TilePlacement& placement);
    // The placement the boxes edit.
    virtual TilePlacement& placement() = 0;
    virtual void emitCurrent() = 0;
    virtual void emitInitial() = 0;
    // Brings the boxes' enabled state and the restore button in line with the value.
    virtual void updateControls() = 0;

    // After a change of the value: reported at once when tracking, then the controls follow.
    void reportChange();
    // The default placement, shown and reported.
    void restorePlacement();
    // On close: a tracking popup takes back what it reported unless accepted with `kept` (its list
    // still on the chosen file); otherwise only an accepted close reports.
    void reportClose(bool kept);

    // Takes the value of the box that sent it into the placement and reports the change.
    void onSliderChanged(double value);

    CoSliderBox* m_scaleBox = nullptr;
    CoSliderBox* m_xBox = nullptr;
    CoSliderBox* m_yBox = nullptr;
    CoSliderBox* m_angleBox = nullptr;
    CoSliderBox* m_hueBox = nullptr;
    CoSliderBox* m_saturationBox = nullptr;
    CoIconButton* m_restoreButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_tracking = false;
};
