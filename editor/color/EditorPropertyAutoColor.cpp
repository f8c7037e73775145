#include "editor/color/EditorPropertyAutoColor.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyAutoColor::EditorPropertyAutoColor(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyAutoColor::~EditorPropertyAutoColor() = default;

ActionProperty EditorPropertyAutoColor::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("AutoColor"), QVariantMap());
}
