#include "editor/distort/EditorPropertyBorderLine.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyBorderLine::EditorPropertyBorderLine(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyBorderLine::~EditorPropertyBorderLine() = default;

ActionProperty EditorPropertyBorderLine::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("BorderLine"), QVariantMap());
}
