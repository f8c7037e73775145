#include "editor/artistic/EditorPropertyJitter.h"

EditorPropertyJitter::EditorPropertyJitter(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Jitter"), area, parent)
{
}
