#include "editor/basic/EditorPropertyGlassTile.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyGlassTile::EditorPropertyGlassTile(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyGlassTile::~EditorPropertyGlassTile() = default;

ActionProperty EditorPropertyGlassTile::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("GlassTile"), QVariantMap());
}
