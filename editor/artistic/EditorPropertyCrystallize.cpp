#include "editor/artistic/EditorPropertyCrystallize.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyCrystallize::EditorPropertyCrystallize(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyCrystallize::~EditorPropertyCrystallize() = default;

ActionProperty EditorPropertyCrystallize::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Crystallize"), QVariantMap());
}
