#include "editor/artistic/EditorPropertyTriangles.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyTriangles::EditorPropertyTriangles(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyTriangles::~EditorPropertyTriangles() = default;

ActionProperty EditorPropertyTriangles::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Triangles"), QVariantMap());
}
