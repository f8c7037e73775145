/*
 * Builds the one-slider base page around the "Jitter" action.
 */
#include "editor/artistic/EditorPropertyJitter.h"
#include "editor/area/EditorArea.h"

EditorPropertyJitter::EditorPropertyJitter(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Jitter"), area, parent)
{
}
