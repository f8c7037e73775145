#include "editor/color/EditorPropertyLevel.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLevel::EditorPropertyLevel(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLevel::~EditorPropertyLevel() = default;

ActionProperty EditorPropertyLevel::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Level"), QVariantMap());
}
