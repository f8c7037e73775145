#include "editor/color/EditorPropertyPosterization.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyPosterization::EditorPropertyPosterization(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyPosterization::~EditorPropertyPosterization() = default;

ActionProperty EditorPropertyPosterization::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Posterization"), QVariantMap());
}
