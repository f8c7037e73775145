#include "editor/color/EditorPropertyGradientMap.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyGradientMap::EditorPropertyGradientMap(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyGradientMap::~EditorPropertyGradientMap() = default;

ActionProperty EditorPropertyGradientMap::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("GradientMap"), QVariantMap());
}
