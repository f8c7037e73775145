#include "editor/distort/EditorPropertyMatte.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyMatte::EditorPropertyMatte(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyMatte::~EditorPropertyMatte() = default;

ActionProperty EditorPropertyMatte::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Matte"), QVariantMap());
}
