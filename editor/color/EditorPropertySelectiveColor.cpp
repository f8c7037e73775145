#include "editor/color/EditorPropertySelectiveColor.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertySelectiveColor::EditorPropertySelectiveColor(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertySelectiveColor::~EditorPropertySelectiveColor() = default;

ActionProperty EditorPropertySelectiveColor::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("SelectiveColor"), QVariantMap());
}
