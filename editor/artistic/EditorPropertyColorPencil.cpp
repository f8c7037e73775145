#include "editor/artistic/EditorPropertyColorPencil.h"

EditorPropertyColorPencil::EditorPropertyColorPencil(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("ColorPencil"), area, parent)
{
}
