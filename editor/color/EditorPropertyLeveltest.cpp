#include "editor/color/EditorPropertyLeveltest.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLeveltest::EditorPropertyLeveltest(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLeveltest::~EditorPropertyLeveltest() = default;

ActionProperty EditorPropertyLeveltest::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Leveltest"), QVariantMap());
}
