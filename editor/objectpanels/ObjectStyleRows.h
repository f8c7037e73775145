#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class CoSlider;
class CompositionModeComboBox;
class EditorObjectItem;
class EditorObjectParamFrame;
class EditorObjectPropFrame;
class EditorObjectVariables;
class QGridLayout;
class QSpinBox;

// The angle, opacity and blend mode rows of the object frames that show them the same way, and
// the drop shadow and last-style plumbing that goes with them.
namespace ObjectStyleRows {

struct Rows {
    CoSlider* angleSlider = nullptr;
    QSpinBox* angleBox = nullptr;
    CoSlider* opacitySlider = nullptr;
    QSpinBox* opacityBox = nullptr;
    CompositionModeComboBox* blendModeList = nullptr;
};

// Builds the three rows at grid rows row to row + 2. Each slider follows its box and back; the
// angle's release commits and a drag of the opacity puts the view in fast mode.
Rows build(EditorObjectPropFrame* frame, QGridLayout* grid, int row);

// An object's angle as the angle controls show it, in -180..180.
int shownAngle(double angle);
// Shows an angle on the slider and box without either sending it on.
void showAngle(const Rows& rows, double angle);

// Passes the parameter frame's fast mode, commit and angle requests on as the frame's own.
void relayRequests(EditorObjectParamFrame* paramFrame, EditorObjectPropFrame* frame);

// Applies a drop shadow parameter of the parameter frame (10 on/off, 12 colour, 13 length,
// 14 radius, 15 angle); false for any other type.
bool applyDropShadow(EditorObjectVariables* item, int type, const QVariant& value);

// Applies a style parameter of the parameter frame that every object kind takes alike: 0, 3
// (the brush only), 4, 10 / 20 / 60 (the shadow kind), 12-15, 22-24, 50, 51, 62-69, 80-84,
// 90-95, 100-106; turning one of inner glow, inner shadow and emboss on turns the other two
// off. False for any other code (2 and 40 are each frame's own).
bool applyStyleParameter(EditorObjectItem* item, int type, const QVariant& value);

// The style a frame kept under key, or an empty map; and storing it.
QVariantMap readLastState(const QString& key);
void writeLastState(const QString& key, const QVariantMap& state);

} // namespace ObjectStyleRows
