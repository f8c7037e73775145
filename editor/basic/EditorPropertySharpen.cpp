#include "editor/basic/EditorPropertySharpen.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertySharpen::EditorPropertySharpen(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertySharpen::~EditorPropertySharpen() = default;

ActionProperty EditorPropertySharpen::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Sharpen"), QVariantMap());
}
