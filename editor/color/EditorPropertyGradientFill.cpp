#include "editor/color/EditorPropertyGradientFill.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyGradientFill::EditorPropertyGradientFill(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyGradientFill::~EditorPropertyGradientFill() = default;

ActionProperty EditorPropertyGradientFill::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("GradientFill"), QVariantMap());
}
