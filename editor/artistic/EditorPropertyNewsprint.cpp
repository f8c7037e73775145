#include "editor/artistic/EditorPropertyNewsprint.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyNewsprint::EditorPropertyNewsprint(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyNewsprint::~EditorPropertyNewsprint() = default;

ActionProperty EditorPropertyNewsprint::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Newsprint"), QVariantMap());
}
