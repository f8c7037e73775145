/*
 * Keeps the placement sliders and the placement supplied by the subclass in step, both ways. A
 * slider change is written into the placement and passed to reportChange, while showPlacement
 * writes the placement to the sliders without signals, so no loop arises. The rows have to be
 * added before sliders are connected or a placement is shown. With tracking on, changes go out
 * while the popup is open and reportClose settles them; otherwise the value waits for the close.
 */
#include "common/pickers/PlacementPopup.h"

#include "common/pickers/PickerPopupParts.h"
#include "common/widgets/CoSliderBox.h"

#include <QCoreApplication>
#include <QSignalBlocker>

namespace {

// Without the blocker each box set would come back through onSliderChanged as if the user had
// moved it.
void setSilently(CoSliderBox* box, double value)
{
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

} // namespace

PlacementPopup::PlacementPopup(QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
}

void PlacementPopup::setTracking(bool on)
{
    // Boxes added after this call are not told, so call it once the rows exist.
    m_tracking = on;
    for (CoSliderBox* box : sliderBoxes())
        box->setTracking(on);
}

// From row 2 with colour the six rows are 2 to 7 and 8 is returned; without colour there are four
// and 6 is returned.
int PlacementPopup::addSliderRows(QGridLayout* grid, int row, bool withColour, QWidget* parent)
{
    using PickerPopupParts::addSliderRow;
    const char* context = metaObject()->className();
    const auto tr = [context](const char* key) { return QCoreApplication::translate(context, key); };
    m_angleBox = addSliderRow(grid, row++, tr("rotate/rotate") + QStringLiteral(" (°)"), -180, 0, 180, parent);
    if (withColour) {
        m_hueBox = addSliderRow(grid, row++, tr("color/hue"), -180, 0, 180, parent);
        m_saturationBox = addSliderRow(grid, row++, tr("color/saturation"), -100, 0, 100, parent);
    }
    m_scaleBox = addSliderRow(grid, row++, tr("scale") + QStringLiteral(" (%)"), 50, 100, 200, parent);
    m_xBox = addSliderRow(grid, row++, QStringLiteral("X (%)"), -50, 0, 50, parent);
    m_yBox = addSliderRow(grid, row++, QStringLiteral("Y (%)"), -50, 0, 50, parent);
    CoSliderBox::alignSpinBoxWidths(sliderBoxes());
    return row;
}

QList<CoSliderBox*> PlacementPopup::sliderBoxes() const
{
    QList<CoSliderBox*> boxes;
    for (CoSliderBox* box : {m_angleBox, m_hueBox, m_saturationBox, m_scaleBox, m_xBox, m_yBox}) {
        if (box)
            boxes.append(box);
    }
    return boxes;
}

// Call once, after the rows are added: a second call would connect the boxes again and report each
// change twice.
void PlacementPopup::connectSliders()
{
    for (CoSliderBox* box : sliderBoxes())
        connect(box, &CoSliderBox::valueChanged, this, &PlacementPopup::onSliderChanged);
}

void PlacementPopup::showPlacement(const TilePlacement& placement)
{
    // The box shows percent, so a scale of 1.5 appears as 150. These first four boxes are used
    // unchecked and must exist.
    setSilently(m_scaleBox, placement.scale * 100);
    setSilently(m_xBox, placement.offset.x());
    setSilently(m_yBox, placement.offset.y());
    setSilently(m_angleBox, placement.angle);
    if (m_hueBox)
        setSilently(m_hueBox, placement.hue);
    if (m_saturationBox)
        setSilently(m_saturationBox, placement.saturation);
}

void PlacementPopup::onSliderChanged(double value)
{
    // Null when called directly rather than through a signal; nothing is changed then.
    QObject* box = sender();
    if (!box)
        return;
    // Scale goes back from percent to a factor; the other values lose their fraction, 12.7
    // becoming 12 and -12.7 becoming -12.
    TilePlacement& p = placement();
    if (box == m_scaleBox)
        p.scale = value / 100;
    else if (box == m_xBox)
        p.offset.setX(int(value));
    else if (box == m_yBox)
        p.offset.setY(int(value));
    else if (box == m_angleBox)
        p.angle = int(value);
    else if (box == m_hueBox)
        p.hue = int(value);
    else if (box == m_saturationBox)
        p.saturation = int(value);
    else
        return;
    reportChange();
}

void PlacementPopup::reportChange()
{
    if (m_tracking)
        emitCurrent();
    updateControls();
}

void PlacementPopup::restorePlacement()
{
    placement() = TilePlacement();
    // Shown silently, so the restore gives one report instead of one per slider.
    showPlacement(placement());
    reportChange();
}

void PlacementPopup::reportClose(bool kept)
{
    // A rejected dialog has result 0. When tracking, accepted with `kept` reports the current
    // value and any other close the initial one; without tracking `kept` makes no difference.
    const bool accepted = result() != 0;
    if (m_tracking && !(accepted && kept))
        emitInitial();
    else if (accepted)
        emitCurrent();
}
