#include "editor/color/EditorPropertyAutoLevel.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyAutoLevel::EditorPropertyAutoLevel(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyAutoLevel::~EditorPropertyAutoLevel() = default;

ActionProperty EditorPropertyAutoLevel::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("AutoLevel"), QVariantMap());
}
