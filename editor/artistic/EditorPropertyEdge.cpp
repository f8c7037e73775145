#include "editor/artistic/EditorPropertyEdge.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyEdge::EditorPropertyEdge(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyEdge::~EditorPropertyEdge() = default;

ActionProperty EditorPropertyEdge::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Edge"), QVariantMap());
}
