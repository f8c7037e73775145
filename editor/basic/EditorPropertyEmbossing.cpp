#include "editor/basic/EditorPropertyEmbossing.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyEmbossing::EditorPropertyEmbossing(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyEmbossing::~EditorPropertyEmbossing() = default;

ActionProperty EditorPropertyEmbossing::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Embossing"), QVariantMap());
}
