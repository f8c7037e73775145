#include "editor/lines/EditorPropertyGeometricCollage.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyGeometricCollage::EditorPropertyGeometricCollage(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyGeometricCollage::~EditorPropertyGeometricCollage() = default;

ActionProperty EditorPropertyGeometricCollage::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("GeometricCollage"), QVariantMap());
}
