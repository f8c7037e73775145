#include "editor/color/EditorPropertyLensfun.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLensfun::EditorPropertyLensfun(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLensfun::~EditorPropertyLensfun() = default;

ActionProperty EditorPropertyLensfun::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Lensfun"), QVariantMap());
}
