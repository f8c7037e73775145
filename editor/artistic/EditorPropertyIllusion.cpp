#include "editor/artistic/EditorPropertyIllusion.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyIllusion::EditorPropertyIllusion(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyIllusion::~EditorPropertyIllusion() = default;

ActionProperty EditorPropertyIllusion::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Illusion"), QVariantMap());
}
