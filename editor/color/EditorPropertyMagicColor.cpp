#include "editor/color/EditorPropertyMagicColor.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyMagicColor::EditorPropertyMagicColor(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyMagicColor::~EditorPropertyMagicColor() = default;

ActionProperty EditorPropertyMagicColor::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("MagicColor"), QVariantMap());
}
