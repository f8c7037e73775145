#include "editor/artistic/EditorPropertyErode.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyErode::EditorPropertyErode(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyErode::~EditorPropertyErode() = default;

ActionProperty EditorPropertyErode::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Erode"), QVariantMap());
}
