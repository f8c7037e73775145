#include "editor/color/EditorPropertyLocalLevelEnhancement.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLocalLevelEnhancement::EditorPropertyLocalLevelEnhancement(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLocalLevelEnhancement::~EditorPropertyLocalLevelEnhancement() = default;

ActionProperty EditorPropertyLocalLevelEnhancement::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("LocalLevelEnhancement"), QVariantMap());
}
