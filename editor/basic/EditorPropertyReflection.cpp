#include "editor/basic/EditorPropertyReflection.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyReflection::EditorPropertyReflection(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyReflection::~EditorPropertyReflection() = default;

ActionProperty EditorPropertyReflection::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Reflection"), QVariantMap());
}
