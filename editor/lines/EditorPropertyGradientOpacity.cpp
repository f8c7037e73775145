#include "editor/lines/EditorPropertyGradientOpacity.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyGradientOpacity::EditorPropertyGradientOpacity(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyGradientOpacity::~EditorPropertyGradientOpacity() = default;

ActionProperty EditorPropertyGradientOpacity::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("GradientOpacity"), QVariantMap());
}
