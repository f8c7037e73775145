#include "editor/hdr/EditorPropertyLocalLaplacian.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLocalLaplacian::EditorPropertyLocalLaplacian(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLocalLaplacian::~EditorPropertyLocalLaplacian() = default;

ActionProperty EditorPropertyLocalLaplacian::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("LocalLaplacian"), QVariantMap());
}
