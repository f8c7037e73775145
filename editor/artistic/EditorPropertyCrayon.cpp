#include "editor/artistic/EditorPropertyCrayon.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyCrayon::EditorPropertyCrayon(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyCrayon::~EditorPropertyCrayon() = default;

ActionProperty EditorPropertyCrayon::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Crayon"), QVariantMap());
}
