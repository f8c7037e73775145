/*
 * Selects the "ColorPencil" filter by name; the one-slider base does the rest.
 */
#include "editor/artistic/EditorPropertyColorPencil.h"
#include "editor/area/EditorArea.h"

EditorPropertyColorPencil::EditorPropertyColorPencil(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("ColorPencil"), area, parent)
{
}
