#include "editor/color/EditorPropertyFillPattern.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyFillPattern::EditorPropertyFillPattern(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyFillPattern::~EditorPropertyFillPattern() = default;

ActionProperty EditorPropertyFillPattern::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("PatternFill"), QVariantMap());
}
