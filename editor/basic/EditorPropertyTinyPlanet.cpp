#include "editor/basic/EditorPropertyTinyPlanet.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyTinyPlanet::EditorPropertyTinyPlanet(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyTinyPlanet::~EditorPropertyTinyPlanet() = default;

ActionProperty EditorPropertyTinyPlanet::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("TinyPlanet"), QVariantMap());
}
