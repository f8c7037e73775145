#include "editor/color/EditorPropertyColorize.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyColorize::EditorPropertyColorize(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyColorize::~EditorPropertyColorize() = default;

ActionProperty EditorPropertyColorize::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Colorize"), QVariantMap());
}
