#include "editor/film/EditorPropertyPaper.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyPaper::EditorPropertyPaper(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyPaper::~EditorPropertyPaper() = default;

ActionProperty EditorPropertyPaper::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Paper"), QVariantMap());
}
