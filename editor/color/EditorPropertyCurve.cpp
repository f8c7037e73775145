#include "editor/color/EditorPropertyCurve.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyCurve::EditorPropertyCurve(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyCurve::~EditorPropertyCurve() = default;

ActionProperty EditorPropertyCurve::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Curve"), QVariantMap());
}
