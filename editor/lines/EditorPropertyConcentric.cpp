#include "editor/lines/EditorPropertyConcentric.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyConcentric::EditorPropertyConcentric(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyConcentric::~EditorPropertyConcentric() = default;

ActionProperty EditorPropertyConcentric::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Concentric"), QVariantMap());
}
