#include "editor/light/EditorPropertyLightleak.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLightleak::EditorPropertyLightleak(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLightleak::~EditorPropertyLightleak() = default;

ActionProperty EditorPropertyLightleak::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Lightleak"), QVariantMap());
}
