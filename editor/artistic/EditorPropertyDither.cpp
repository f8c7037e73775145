#include "editor/artistic/EditorPropertyDither.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyDither::EditorPropertyDither(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyDither::~EditorPropertyDither() = default;

ActionProperty EditorPropertyDither::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Dither"), QVariantMap());
}
