/*
 * Opens the one-slider base page on the "Erode" action.
 */
#include "editor/artistic/EditorPropertyErode.h"
#include "editor/area/EditorArea.h"

EditorPropertyErode::EditorPropertyErode(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("Erode"), area, parent)
{
}
