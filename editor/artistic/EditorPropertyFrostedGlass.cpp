#include "editor/artistic/EditorPropertyFrostedGlass.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyFrostedGlass::EditorPropertyFrostedGlass(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyFrostedGlass::~EditorPropertyFrostedGlass() = default;

ActionProperty EditorPropertyFrostedGlass::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("FrostedGlass"), QVariantMap());
}
