#include "editor/artistic/EditorPropertyIllusion.h"

EditorPropertyIllusion::EditorPropertyIllusion(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Illusion"), area, parent)
{
}
