#include "editor/artistic/EditorPropertyCrayon.h"

EditorPropertyCrayon::EditorPropertyCrayon(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Crayon"), area, parent)
{
}
