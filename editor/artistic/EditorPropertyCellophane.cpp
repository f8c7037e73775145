#include "editor/artistic/EditorPropertyCellophane.h"

EditorPropertyCellophane::EditorPropertyCellophane(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Cellophane"), area, parent)
{
}
