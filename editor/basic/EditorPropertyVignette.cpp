#include "editor/basic/EditorPropertyVignette.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyVignette::EditorPropertyVignette(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyVignette::~EditorPropertyVignette() = default;

ActionProperty EditorPropertyVignette::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Vignette"), QVariantMap());
}
