/*
 * Hands the "Illusion" action name to the one-slider base page.
 */
#include "editor/artistic/EditorPropertyIllusion.h"
#include "editor/area/EditorArea.h"

EditorPropertyIllusion::EditorPropertyIllusion(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Illusion"), area, parent)
{
}
