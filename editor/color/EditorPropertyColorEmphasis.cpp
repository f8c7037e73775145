#include "editor/color/EditorPropertyColorEmphasis.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyColorEmphasis::EditorPropertyColorEmphasis(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyColorEmphasis::~EditorPropertyColorEmphasis() = default;

ActionProperty EditorPropertyColorEmphasis::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("ColorEmphasis"), QVariantMap());
}
