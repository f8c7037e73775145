#include "editor/decor/EditorPropertyTypemask.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyTypemask::EditorPropertyTypemask(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyTypemask::~EditorPropertyTypemask() = default;

ActionProperty EditorPropertyTypemask::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("TypeMask"), QVariantMap());
}
