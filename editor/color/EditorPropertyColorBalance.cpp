#include "editor/color/EditorPropertyColorBalance.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyColorBalance::EditorPropertyColorBalance(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyColorBalance::~EditorPropertyColorBalance() = default;

ActionProperty EditorPropertyColorBalance::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("ColorBalance"), QVariantMap());
}
