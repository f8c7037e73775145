#include "editor/lines/EditorPropertyLines.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLines::EditorPropertyLines(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLines::~EditorPropertyLines() = default;

ActionProperty EditorPropertyLines::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Lines"), QVariantMap());
}
