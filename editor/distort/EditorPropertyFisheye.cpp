#include "editor/distort/EditorPropertyFisheye.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyFisheye::EditorPropertyFisheye(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyFisheye::~EditorPropertyFisheye() = default;

ActionProperty EditorPropertyFisheye::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Fisheye"), QVariantMap());
}
