#include "editor/color/EditorPropertyHueSaturation.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyHueSaturation::EditorPropertyHueSaturation(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyHueSaturation::~EditorPropertyHueSaturation() = default;

ActionProperty EditorPropertyHueSaturation::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("HueSaturatioin"), QVariantMap());
}
