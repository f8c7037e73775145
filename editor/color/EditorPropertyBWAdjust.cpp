#include "editor/color/EditorPropertyBWAdjust.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyBWAdjust::EditorPropertyBWAdjust(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyBWAdjust::~EditorPropertyBWAdjust() = default;

ActionProperty EditorPropertyBWAdjust::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("BWAdjust"), QVariantMap());
}
