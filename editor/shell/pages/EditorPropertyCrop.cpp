#include "editor/shell/pages/EditorPropertyCrop.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyCrop::EditorPropertyCrop(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyCrop::~EditorPropertyCrop() = default;

ActionProperty EditorPropertyCrop::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Crop"), QVariantMap());
}
