#include "editor/basic/EditorPropertyMiniature.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyMiniature::EditorPropertyMiniature(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyMiniature::~EditorPropertyMiniature() = default;

ActionProperty EditorPropertyMiniature::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Miniature"), QVariantMap());
}
