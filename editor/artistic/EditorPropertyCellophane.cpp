#include "editor/artistic/EditorPropertyCellophane.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyCellophane::EditorPropertyCellophane(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyCellophane::~EditorPropertyCellophane() = default;

ActionProperty EditorPropertyCellophane::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Cellophane"), QVariantMap());
}
