#include "editor/artistic/EditorPropertyMosaic.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyMosaic::EditorPropertyMosaic(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyMosaic::~EditorPropertyMosaic() = default;

ActionProperty EditorPropertyMosaic::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Mosaic"), QVariantMap());
}
