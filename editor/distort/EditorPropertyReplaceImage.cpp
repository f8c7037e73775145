#include "editor/distort/EditorPropertyReplaceImage.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyReplaceImage::EditorPropertyReplaceImage(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyReplaceImage::~EditorPropertyReplaceImage() = default;

ActionProperty EditorPropertyReplaceImage::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("ReplaceImage"), QVariantMap());
}
