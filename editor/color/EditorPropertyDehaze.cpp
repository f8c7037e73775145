#include "editor/color/EditorPropertyDehaze.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyDehaze::EditorPropertyDehaze(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyDehaze::~EditorPropertyDehaze() = default;

ActionProperty EditorPropertyDehaze::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Dehaze"), QVariantMap());
}
