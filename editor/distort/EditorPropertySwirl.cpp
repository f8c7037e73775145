#include "editor/distort/EditorPropertySwirl.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertySwirl::EditorPropertySwirl(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertySwirl::~EditorPropertySwirl() = default;

ActionProperty EditorPropertySwirl::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Swirl"), QVariantMap());
}
