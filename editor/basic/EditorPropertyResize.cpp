#include "editor/basic/EditorPropertyResize.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyResize::EditorPropertyResize(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyResize::~EditorPropertyResize() = default;

ActionProperty EditorPropertyResize::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Resize"), QVariantMap());
}
