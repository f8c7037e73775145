#include "editor/artistic/EditorPropertyBokeh.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyBokeh::EditorPropertyBokeh(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyBokeh::~EditorPropertyBokeh() = default;

ActionProperty EditorPropertyBokeh::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Bokeh"), QVariantMap());
}
