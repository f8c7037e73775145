#include "editor/color/EditorPropertyRemoveColorCast.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyRemoveColorCast::EditorPropertyRemoveColorCast(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyRemoveColorCast::~EditorPropertyRemoveColorCast() = default;

ActionProperty EditorPropertyRemoveColorCast::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("RemoveColorCast"), QVariantMap());
}
