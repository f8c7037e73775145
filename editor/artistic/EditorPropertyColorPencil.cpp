#include "editor/artistic/EditorPropertyColorPencil.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyColorPencil::EditorPropertyColorPencil(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyColorPencil::~EditorPropertyColorPencil() = default;

ActionProperty EditorPropertyColorPencil::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("ColorPencil"), QVariantMap());
}
