#include "editor/shell/pages/EditorPropertyCrop.h"

EditorPropertyCrop::EditorPropertyCrop(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
}

EditorPropertyCrop::~EditorPropertyCrop() = default;

ActionProperty EditorPropertyCrop::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Crop"), QVariantMap());
}
