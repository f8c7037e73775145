#include "editor/artistic/EditorPropertyStainedGlass.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyStainedGlass::EditorPropertyStainedGlass(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyStainedGlass::~EditorPropertyStainedGlass() = default;

ActionProperty EditorPropertyStainedGlass::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("StainedGlass"), QVariantMap());
}
