#include "editor/basic/EditorPropertySmartBlur.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertySmartBlur::EditorPropertySmartBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertySmartBlur::~EditorPropertySmartBlur() = default;

ActionProperty EditorPropertySmartBlur::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("SmartBlur"), QVariantMap());
}
