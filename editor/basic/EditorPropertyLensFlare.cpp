#include "editor/basic/EditorPropertyLensFlare.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLensFlare::EditorPropertyLensFlare(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLensFlare::~EditorPropertyLensFlare() = default;

ActionProperty EditorPropertyLensFlare::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("LensFlare"), QVariantMap());
}
