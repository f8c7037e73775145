#include "editor/color/EditorPropertyEnhanceScans.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyEnhanceScans::EditorPropertyEnhanceScans(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyEnhanceScans::~EditorPropertyEnhanceScans() = default;

ActionProperty EditorPropertyEnhanceScans::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("EnhanceScans"), QVariantMap());
}
