#include "editor/lines/EditorPropertySunray.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertySunray::EditorPropertySunray(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertySunray::~EditorPropertySunray() = default;

ActionProperty EditorPropertySunray::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Sunray"), QVariantMap());
}
