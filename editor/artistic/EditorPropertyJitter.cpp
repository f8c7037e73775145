#include "editor/artistic/EditorPropertyJitter.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyJitter::EditorPropertyJitter(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyJitter::~EditorPropertyJitter() = default;

ActionProperty EditorPropertyJitter::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Jitter"), QVariantMap());
}
