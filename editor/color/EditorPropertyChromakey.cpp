#include "editor/color/EditorPropertyChromakey.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyChromakey::EditorPropertyChromakey(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyChromakey::~EditorPropertyChromakey() = default;

ActionProperty EditorPropertyChromakey::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Chromakey"), QVariantMap());
}
