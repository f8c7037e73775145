#include "editor/distort/EditorPropertyOffset.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyOffset::EditorPropertyOffset(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyOffset::~EditorPropertyOffset() = default;

ActionProperty EditorPropertyOffset::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Offset"), QVariantMap());
}
