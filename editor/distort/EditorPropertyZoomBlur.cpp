#include "editor/distort/EditorPropertyZoomBlur.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyZoomBlur::EditorPropertyZoomBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyZoomBlur::~EditorPropertyZoomBlur() = default;

ActionProperty EditorPropertyZoomBlur::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("ZoomBlur"), QVariantMap());
}
