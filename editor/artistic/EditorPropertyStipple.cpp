#include "editor/artistic/EditorPropertyStipple.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyStipple::EditorPropertyStipple(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyStipple::~EditorPropertyStipple() = default;

ActionProperty EditorPropertyStipple::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Stipple"), QVariantMap());
}
