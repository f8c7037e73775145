#pragma once

#include <QList>
#include <QString>
#include <QTransform>

class CoIconButton;
class QHBoxLayout;
class QWidget;

// The flip and turn buttons of the picture film pages and what their commands do.
namespace FilmTransformCommands {

// Composes the command named by a button's "_cmd" onto the transform the way QTransform's
// scale and rotate do ("flipX", "flipY", "rotate270", "rotate90"); false for anything else.
bool apply(const QString& command, QTransform* transform);

// Adds the four buttons, each with stretch 2, to the row; the caller connects their clicks.
QList<CoIconButton*> addButtons(QHBoxLayout* row, QWidget* parent);

// The stored "transform" of a layer; the identity when it is none or cannot become one.
QTransform stored(const QVariant& value);

} // namespace FilmTransformCommands
