#include "editor/light/EditorPropertyLightbeam.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLightbeam::EditorPropertyLightbeam(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLightbeam::~EditorPropertyLightbeam() = default;

ActionProperty EditorPropertyLightbeam::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Lightbeam"), QVariantMap());
}
