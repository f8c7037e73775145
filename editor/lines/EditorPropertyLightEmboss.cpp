#include "editor/lines/EditorPropertyLightEmboss.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLightEmboss::EditorPropertyLightEmboss(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLightEmboss::~EditorPropertyLightEmboss() = default;

ActionProperty EditorPropertyLightEmboss::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("LightEmboss"), QVariantMap());
}
