#include "editor/basic/EditorPropertyBloom.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyBloom::EditorPropertyBloom(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyBloom::~EditorPropertyBloom() = default;

ActionProperty EditorPropertyBloom::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Bloom"), QVariantMap());
}
