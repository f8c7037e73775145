#include "editor/color/EditorProperty3Dlut.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorProperty3Dlut::EditorProperty3Dlut(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorProperty3Dlut::~EditorProperty3Dlut() = default;

ActionProperty EditorProperty3Dlut::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("3Dlut"), QVariantMap());
}
