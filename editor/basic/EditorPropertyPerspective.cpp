#include "editor/basic/EditorPropertyPerspective.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyPerspective::EditorPropertyPerspective(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyPerspective::~EditorPropertyPerspective() = default;

ActionProperty EditorPropertyPerspective::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Perspective"), QVariantMap());
}
