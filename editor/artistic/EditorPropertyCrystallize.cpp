#include "editor/artistic/EditorPropertyCrystallize.h"

EditorPropertyCrystallize::EditorPropertyCrystallize(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Crystallize"), area, parent)
{
}
