#include "editor/film/EditorPropertyLights.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLights::EditorPropertyLights(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLights::~EditorPropertyLights() = default;

ActionProperty EditorPropertyLights::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Light"), QVariantMap());
}
