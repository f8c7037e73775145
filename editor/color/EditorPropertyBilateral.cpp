#include "editor/color/EditorPropertyBilateral.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyBilateral::EditorPropertyBilateral(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyBilateral::~EditorPropertyBilateral() = default;

ActionProperty EditorPropertyBilateral::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Bilateral"), QVariantMap());
}
