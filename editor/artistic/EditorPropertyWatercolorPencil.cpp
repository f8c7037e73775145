#include "editor/artistic/EditorPropertyWatercolorPencil.h"

EditorPropertyWatercolorPencil::EditorPropertyWatercolorPencil(EditorArea* area, QWidget* parent)
    : EditorPropertyOneSlider(QStringLiteral("WatercolorPencil"), area, parent)
{
}
