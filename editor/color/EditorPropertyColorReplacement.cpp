#include "editor/color/EditorPropertyColorReplacement.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyColorReplacement::EditorPropertyColorReplacement(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyColorReplacement::~EditorPropertyColorReplacement() = default;

ActionProperty EditorPropertyColorReplacement::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("ColorReplacement"), QVariantMap());
}
