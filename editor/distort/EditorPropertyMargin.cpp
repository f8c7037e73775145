#include "editor/distort/EditorPropertyMargin.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyMargin::EditorPropertyMargin(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyMargin::~EditorPropertyMargin() = default;

ActionProperty EditorPropertyMargin::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Margin"), QVariantMap());
}
