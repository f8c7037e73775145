#include "editor/lines/EditorPropertyDirectionBlur.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyDirectionBlur::EditorPropertyDirectionBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyDirectionBlur::~EditorPropertyDirectionBlur() = default;

ActionProperty EditorPropertyDirectionBlur::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("DirectionBlur"), QVariantMap());
}
