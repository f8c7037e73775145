#include "editor/artistic/EditorPropertyDilate.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyDilate::EditorPropertyDilate(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyDilate::~EditorPropertyDilate() = default;

ActionProperty EditorPropertyDilate::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Dilate"), QVariantMap());
}
