#include "editor/artistic/EditorPropertyErode.h"

EditorPropertyErode::EditorPropertyErode(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Erode"), area, parent)
{
}
