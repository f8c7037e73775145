#include "editor/artistic/EditorPropertyStrokes.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyStrokes::EditorPropertyStrokes(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyStrokes::~EditorPropertyStrokes() = default;

ActionProperty EditorPropertyStrokes::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Strokes"), QVariantMap());
}
