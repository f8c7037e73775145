/*
 * Supplies the name "Crystallize", by which the one-slider base finds its filter.
 */
#include "editor/artistic/EditorPropertyCrystallize.h"
#include "editor/area/EditorArea.h"

EditorPropertyCrystallize::EditorPropertyCrystallize(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Crystallize"), area, parent)
{
}
