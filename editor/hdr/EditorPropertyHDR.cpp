#include "editor/hdr/EditorPropertyHDR.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyHDR::EditorPropertyHDR(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyHDR::~EditorPropertyHDR() = default;

ActionProperty EditorPropertyHDR::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Hdr"), QVariantMap());
}
