#include "editor/color/EditorPropertyThreshold.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyThreshold::EditorPropertyThreshold(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyThreshold::~EditorPropertyThreshold() = default;

ActionProperty EditorPropertyThreshold::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Threshold"), QVariantMap());
}
