#include "editor/color/EditorPropertyFill.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyFill::EditorPropertyFill(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyFill::~EditorPropertyFill() = default;

ActionProperty EditorPropertyFill::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Fill"), QVariantMap());
}
