#include "editor/color/EditorPropertyHighlightShadow.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyHighlightShadow::EditorPropertyHighlightShadow(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyHighlightShadow::~EditorPropertyHighlightShadow() = default;

ActionProperty EditorPropertyHighlightShadow::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("HighlightShadow"), QVariantMap());
}
