#include "editor/hdr/EditorPropertyCLAHE.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyCLAHE::EditorPropertyCLAHE(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyCLAHE::~EditorPropertyCLAHE() = default;

ActionProperty EditorPropertyCLAHE::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("CLAHE"), QVariantMap());
}
