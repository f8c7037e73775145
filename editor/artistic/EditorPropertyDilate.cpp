#include "editor/artistic/EditorPropertyDilate.h"

EditorPropertyDilate::EditorPropertyDilate(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Dilate"), area, parent)
{
}
