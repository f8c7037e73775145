/*
 * Passes its action name to the one-slider base class and adds nothing else.
 */
#include "editor/artistic/EditorPropertyWatercolorPencil.h"
#include "editor/area/EditorArea.h"

EditorPropertyWatercolorPencil::EditorPropertyWatercolorPencil(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("WatercolorPencil"), area, parent)
{
}
