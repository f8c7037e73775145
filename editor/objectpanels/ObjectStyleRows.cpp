/*
 * Builds the angle, opacity and blend mode rows of an object property frame and turns numbered
 * parameter changes into setter calls on an object. In the angle and opacity rows, slider and spin
 * box drive each other, while requests for fast mode or a commit go out through the frame's own
 * signals. The functions keep no state: the caller holds the returned widgets and passes them back
 * to show an angle. A style map is kept between uses as JSON text under a key in the config store.
 */
#include "editor/objectpanels/ObjectStyleRows.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/WheelEventEater.h"
#include "common/pickers/CoGradientData.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoSlider.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectPropFrame.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectVariables.h"

#include <QColor>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <vector>

namespace ObjectStyleRows {

// Fills three grid rows from the given one, so with row 4 the caller's next free row is 7. The
// frame is the Qt parent of each widget made here and deletes them with itself.
Rows build(EditorObjectPropFrame* frame, QGridLayout* grid, int row)
{
    WheelEventEater* eater = WheelEventEater::instance();
    Rows rows;
    grid->addWidget(new QLabel(EditorObjectPropFrame::tr("angle"), frame), row, 0);
    rows.angleSlider = new CoSlider(frame);
    rows.angleSlider->setRange(-180, std::vector<int>{-90, 0, 90}, 180);
    rows.angleBox = new QSpinBox(frame);
    rows.angleBox->setRange(-180, 180);
    eater->attachWidget(rows.angleBox);
    grid->addWidget(rows.angleSlider, row, 1);
    grid->addWidget(rows.angleBox, row, 2);

    grid->addWidget(new QLabel(EditorObjectPropFrame::tr("opacity"), frame), row + 1, 0);
    rows.opacitySlider = new CoSlider(frame);
    rows.opacitySlider->setRange(10, 100);
    rows.opacityBox = new QSpinBox(frame);
    // Slider and box share one range, so a value passes between them unchanged. QSpinBox clamps
    // what it is given: setting 5 shows 10.
    rows.opacityBox->setRange(10, 100);
    eater->attachWidget(rows.opacityBox);
    grid->addWidget(rows.opacitySlider, row + 1, 1);
    grid->addWidget(rows.opacityBox, row + 1, 2);

    auto* blendLabel = new QLabel(EditorObjectPropFrame::tr("blendmode/blendmode.short"), frame);
    const QString longText = EditorObjectPropFrame::tr("blendmode/blendmode");
    // The long name becomes a tooltip only where the translation differs from the short label.
    if (longText != blendLabel->text())
        blendLabel->setToolTip(longText);
    grid->addWidget(blendLabel, row + 2, 0);
    rows.blendModeList = new CompositionModeComboBox(frame);
    rows.blendModeList->setTracking(true);
    // Reads the count once, so modes added to the list later would not raise the limit.
    rows.blendModeList->setMaxVisibleItems(rows.blendModeList->count());
    eater->attachComboBox(rows.blendModeList);
    grid->addWidget(rows.blendModeList, row + 2, 1);

    // Releasing the angle slider asks for a commit, whereas the opacity slider below brackets its
    // drag with entering and leaving fast mode.
    QObject::connect(rows.angleSlider, &CoSlider::sliderReleased, frame,
                     &EditorObjectPropFrame::requestCommitStateChange);
    // The two-way link cannot loop: QSpinBox emits valueChanged only on a real change. Dragging to
    // 45 sets the box, the box sets the slider to 45 again, and it ends there.
    QObject::connect(rows.angleSlider, &CoSlider::valueChanged, rows.angleBox, &QSpinBox::setValue);
    QObject::connect(rows.angleBox, QOverload<int>::of(&QSpinBox::valueChanged), rows.angleSlider,
                     &CoSlider::setValue);
    QObject::connect(rows.opacitySlider, &CoSlider::sliderPressed, frame, &EditorObjectPropFrame::requestEnterFastMode);
    QObject::connect(rows.opacitySlider, &CoSlider::sliderReleased, frame,
                     &EditorObjectPropFrame::requestLeaveFastMode);
    QObject::connect(rows.opacitySlider, &CoSlider::valueChanged, rows.opacityBox, &QSpinBox::setValue);
    QObject::connect(rows.opacityBox, QOverload<int>::of(&QSpinBox::valueChanged), rows.opacitySlider,
                     &CoSlider::setValue);
    return rows;
}

// The cast cuts toward zero after normalizing, so a normalized 44.9 shows as 44 and -44.9 as -44.
int shownAngle(double angle)
{
    return int(EditorObjectItem::normalizeAngle(angle));
}

void showAngle(const Rows& rows, double angle)
{
    // Blocking both controls keeps a displayed angle from coming back as a user's edit. It also
    // silences the link between them, which is why each is set by hand below.
    const QSignalBlocker a(rows.angleSlider);
    const QSignalBlocker b(rows.angleBox);
    rows.angleSlider->setValue(shownAngle(angle));
    rows.angleBox->setValue(shownAngle(angle));
}

// Chains signal to signal, so the frame's listeners also get the requests of the parameter frame.
// Changed parameter values are not relayed here.
void relayRequests(EditorObjectParamFrame* paramFrame, EditorObjectPropFrame* frame)
{
    QObject::connect(paramFrame, &EditorObjectParamFrame::requestEnterFastMode, frame,
                     &EditorObjectPropFrame::requestEnterFastMode);
    QObject::connect(paramFrame, &EditorObjectParamFrame::requestLeaveFastMode, frame,
                     &EditorObjectPropFrame::requestLeaveFastMode);
    QObject::connect(paramFrame, &EditorObjectParamFrame::requestCommitStateChange, frame,
                     &EditorObjectPropFrame::requestCommitStateChange);
    QObject::connect(paramFrame, &EditorObjectParamFrame::requestChangeAngle, frame,
                     &EditorObjectPropFrame::requestChangeAngle);
}

// Handles just the drop shadow numbers and returns false for others, leaving the item untouched so
// that the caller can deal with them.
bool applyDropShadow(EditorObjectVariables* item, int type, const QVariant& value)
{
    switch (type) {
    case 10:
        item->setShadowMode(value.toBool() ? EditorObjectVariables::DropShadow : EditorObjectVariables::NoShadow);
        return true;
    case 12:
        // A value that cannot become a colour is passed on as an invalid QColor.
        item->setDropShadowColor(value.canConvert<QColor>() ? value.value<QColor>() : QColor());
        return true;
    case 13: item->setDropShadowLength(value.toInt()); return true;
    case 14: item->setDropShadowRadius(value.toInt()); return true;
    case 15: item->setDropShadowAngle(value.toInt()); return true;
    default: return false;
    }
}

// True means the number was recognised, not that the item really changed.
bool applyStyleParameter(EditorObjectItem* item, int type, const QVariant& value)
{
    switch (type) {
    case 0: item->setOutlineEnabled(value.toBool()); break;
    case 3: item->setOutlineBrush(CoBrush(value.toString())); break;
    // Keeps the outline at least 1 wide: 0, a negative number or text that is no number all end as
    // 1.
    case 4: item->setOutlineWidth(qMax(1, value.toInt())); break;
    case 10:
    case 20:
    case 60:
        // Three switches share one shadow mode, so they exclude each other. Type 20 with true
        // selects OuterShadow; false from any of the three selects NoShadow.
        item->setShadowMode(!value.toBool() ? EditorObjectVariables::NoShadow
                            : type == 10    ? EditorObjectVariables::DropShadow
                            : type == 20    ? EditorObjectVariables::OuterShadow
                                            : EditorObjectVariables::LongShadow);
        break;
    case 12: item->setDropShadowColor(value.value<QColor>()); break;
    case 13: item->setDropShadowLength(value.toInt()); break;
    case 14: item->setDropShadowRadius(value.toInt()); break;
    case 15: item->setDropShadowAngle(value.toInt()); break;
    case 22: item->setOuterShadowColor(value.value<QColor>()); break;
    case 23: item->setOuterShadowLength(value.toInt()); break;
    case 24: item->setOuterShadowRadius(value.toInt()); break;
    case 50:
        item->setOverlayEnabled(value.toBool());
        item->update();
        break;
    case 51:
        // The type is set on the overlay object rather than through a setter of the item, so the
        // repaint is requested here.
        item->overlay().setType(value.toInt());
        item->update();
        break;
    case 62: item->setLongShadowType(value.toInt()); break;
    case 63: item->setLongShadowBrush(CoBrush(value.toString())); break;
    case 64: item->setLongShadowLength(value.toInt()); break;
    case 65: item->setLongShadowAngle(value.toInt()); break;
    case 66: item->setLongShadowPerspective(value.toInt()); break;
    case 67: {
        CoGradientData gradient;
        gradient.fromString(value.toString());
        item->setLongShadowGradient(gradient);
        break;
    }
    case 68: item->setLongShadowOpacityBrush(CoBrush(value.toString())); break;
    case 69: item->setLongShadowOpacityCurve(value.toString()); break;
    case 80:
        // Inner glow, inner shadow and emboss exclude each other: switching one on first switches
        // the other two off. Switching one off leaves the others as they are. A new effect of this
        // group needs the same handling in each of the three cases.
        if (value.toBool()) {
            item->setEmbossEnabled(false);
            item->setInnerShadowEnabled(false);
        }
        item->setInnerGlowEnabled(value.toBool());
        break;
    case 82: item->setInnerGlowColor(value.value<QColor>()); break;
    case 83: item->setInnerGlowLength(value.toInt()); break;
    case 84: item->setInnerGlowRadius(value.toInt()); break;
    case 90:
        if (value.toBool()) {
            item->setEmbossEnabled(false);
            item->setInnerGlowEnabled(false);
        }
        item->setInnerShadowEnabled(value.toBool());
        break;
    case 92: item->setInnerShadowColor(value.value<QColor>()); break;
    case 93: item->setInnerShadowRadius(value.toInt()); break;
    case 94: item->setInnerShadowAngle(value.toInt()); break;
    case 95: item->setInnerShadowOffset(value.toInt()); break;
    case 100:
        if (value.toBool()) {
            item->setInnerGlowEnabled(false);
            item->setInnerShadowEnabled(false);
        }
        item->setEmbossEnabled(value.toBool());
        break;
    case 102: item->setEmbossLength(value.toInt()); break;
    case 103: item->setEmbossAngle(value.toInt()); break;
    case 104: item->setEmbossOpacity(value.toInt()); break;
    case 105: item->setEmbossSoftness(value.toInt()); break;
    case 106: item->setEmbossBrightness(value.toInt()); break;
    // An unlisted number, such as 61, changes nothing and is reported back to the caller.
    default: return false;
    }
    return true;
}

// Returns the map as parsed, without checking its entries, so callers must cope with absent keys.
QVariantMap readLastState(const QString& key)
{
    return JsonConverter::fromJsonString(CoConfigStore::stringValue(key), nullptr);
}

// Writes the given map alone, merging in nothing stored earlier, so pass the complete style.
void writeLastState(const QString& key, const QVariantMap& state)
{
    CoConfigStore::setValue(key, JsonConverter::toJsonString(state, QJsonDocument::Compact, nullptr));
}

} // namespace ObjectStyleRows
