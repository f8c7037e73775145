#include "editor/artistic/EditorPropertyWatercolorPencil.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyWatercolorPencil::EditorPropertyWatercolorPencil(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyWatercolorPencil::~EditorPropertyWatercolorPencil() = default;

ActionProperty EditorPropertyWatercolorPencil::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("WatercolorPencil"), QVariantMap());
}
