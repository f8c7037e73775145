/*
 * Sets up the one-slider base page for the "Crayon" action.
 */
#include "editor/artistic/EditorPropertyCrayon.h"
#include "editor/area/EditorArea.h"

EditorPropertyCrayon::EditorPropertyCrayon(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Crayon"), area, parent)
{
}
