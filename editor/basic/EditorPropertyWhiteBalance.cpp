#include "editor/basic/EditorPropertyWhiteBalance.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyWhiteBalance::EditorPropertyWhiteBalance(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyWhiteBalance::~EditorPropertyWhiteBalance() = default;

ActionProperty EditorPropertyWhiteBalance::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("WhiteBalance"), QVariantMap());
}
