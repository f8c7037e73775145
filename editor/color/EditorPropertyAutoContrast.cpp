#include "editor/color/EditorPropertyAutoContrast.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyAutoContrast::EditorPropertyAutoContrast(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyAutoContrast::~EditorPropertyAutoContrast() = default;

ActionProperty EditorPropertyAutoContrast::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("AutoContrast"), QVariantMap());
}
