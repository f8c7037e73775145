#pragma once

#include <QList>
#include <QString>
#include <QTransform>

class CoIconButton;
class QVariant;
class QWidget;

// What several film pages share: the flip and rotate buttons, whose commands ("_cmd")
// accumulate into one page transform sent as the layer's "transform", and the reading of the
// values a stored layer gives back.
namespace FilmPageControls {

// The four buttons, in their row order: flip horizontally, flip vertically, rotate 270, rotate 90.
QList<CoIconButton*> createButtons(QWidget* parent);

// Composes the command onto the transform as QTransform::scale and rotate do (acting on points
// before what is already there); false, and the transform unchanged, for any other command.
bool apply(QTransform* transform, const QString& command);

// "transform" of a stored layer: the transform it holds or converts to, else the identity.
QTransform fromLayer(const QVariant& value);

// A stored number as a control's integer within lo..hi: NaN and infinities read as 0, and the
// value is bounded before it is rounded, so any number a macro file holds lands in the range.
int boundedInt(const QVariant& value, int lo, int hi);

} // namespace FilmPageControls
