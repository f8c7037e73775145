#include "editor/basic/EditorPropertyRadialBlur.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyRadialBlur::EditorPropertyRadialBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyRadialBlur::~EditorPropertyRadialBlur() = default;

ActionProperty EditorPropertyRadialBlur::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("RadialBlur"), QVariantMap());
}
