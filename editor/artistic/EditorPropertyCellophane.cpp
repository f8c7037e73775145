/*
 * Passes the action name "Cellophane" to the one-slider base, which builds the page.
 */
#include "editor/artistic/EditorPropertyCellophane.h"
#include "editor/area/EditorArea.h"

EditorPropertyCellophane::EditorPropertyCellophane(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Cellophane"), area, parent)
{
}
