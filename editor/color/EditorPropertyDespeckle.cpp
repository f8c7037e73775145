#include "editor/color/EditorPropertyDespeckle.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyDespeckle::EditorPropertyDespeckle(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyDespeckle::~EditorPropertyDespeckle() = default;

ActionProperty EditorPropertyDespeckle::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Despeckle"), QVariantMap());
}
