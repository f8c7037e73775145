#include "editor/color/EditorPropertyCompareImage.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyCompareImage::EditorPropertyCompareImage(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyCompareImage::~EditorPropertyCompareImage() = default;

ActionProperty EditorPropertyCompareImage::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("CompareImage"), QVariantMap());
}
