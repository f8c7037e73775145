#include "editor/distort/EditorPropertySwim.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertySwim::EditorPropertySwim(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertySwim::~EditorPropertySwim() = default;

ActionProperty EditorPropertySwim::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Swim"), QVariantMap());
}
