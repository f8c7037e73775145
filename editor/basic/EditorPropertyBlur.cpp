#include "editor/basic/EditorPropertyBlur.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyBlur::EditorPropertyBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyBlur::~EditorPropertyBlur() = default;

ActionProperty EditorPropertyBlur::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Blur"), QVariantMap());
}
