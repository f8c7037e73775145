#include "editor/color/EditorPropertyHueReplacement.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyHueReplacement::EditorPropertyHueReplacement(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyHueReplacement::~EditorPropertyHueReplacement() = default;

ActionProperty EditorPropertyHueReplacement::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("HueReplacement"), QVariantMap());
}
