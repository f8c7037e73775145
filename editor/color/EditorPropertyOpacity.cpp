#include "editor/color/EditorPropertyOpacity.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyOpacity::EditorPropertyOpacity(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyOpacity::~EditorPropertyOpacity() = default;

ActionProperty EditorPropertyOpacity::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Opacity"), QVariantMap());
}
