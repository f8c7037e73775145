#include "editor/color/EditorPropertyColor.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyColor::EditorPropertyColor(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyColor::~EditorPropertyColor() = default;

ActionProperty EditorPropertyColor::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Color"), QVariantMap());
}
