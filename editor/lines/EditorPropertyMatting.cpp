#include "editor/lines/EditorPropertyMatting.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyMatting::EditorPropertyMatting(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyMatting::~EditorPropertyMatting() = default;

ActionProperty EditorPropertyMatting::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Matting"), QVariantMap());
}
