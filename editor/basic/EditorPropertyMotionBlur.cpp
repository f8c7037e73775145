#include "editor/basic/EditorPropertyMotionBlur.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyMotionBlur::EditorPropertyMotionBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyMotionBlur::~EditorPropertyMotionBlur() = default;

ActionProperty EditorPropertyMotionBlur::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("MotionBlur"), QVariantMap());
}
