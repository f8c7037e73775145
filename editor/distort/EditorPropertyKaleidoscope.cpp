#include "editor/distort/EditorPropertyKaleidoscope.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyKaleidoscope::EditorPropertyKaleidoscope(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyKaleidoscope::~EditorPropertyKaleidoscope() = default;

ActionProperty EditorPropertyKaleidoscope::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Kaleidoscope"), QVariantMap());
}
