#include "editor/basic/EditorPropertyChromaticAberration.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyChromaticAberration::EditorPropertyChromaticAberration(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyChromaticAberration::~EditorPropertyChromaticAberration() = default;

ActionProperty EditorPropertyChromaticAberration::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("ChromaticAberration"), QVariantMap());
}
