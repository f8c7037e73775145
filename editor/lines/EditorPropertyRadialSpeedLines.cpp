#include "editor/lines/EditorPropertyRadialSpeedLines.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyRadialSpeedLines::EditorPropertyRadialSpeedLines(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyRadialSpeedLines::~EditorPropertyRadialSpeedLines() = default;

ActionProperty EditorPropertyRadialSpeedLines::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("RadialSpeedLines"), QVariantMap());
}
