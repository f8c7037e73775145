/*
 * Gives the one-slider base page the action name "Dilate".
 */
#include "editor/artistic/EditorPropertyDilate.h"
#include "editor/area/EditorArea.h"

EditorPropertyDilate::EditorPropertyDilate(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Dilate"), area, parent)
{
}
