#include "editor/basic/EditorPropertyDenoise.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyDenoise::EditorPropertyDenoise(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyDenoise::~EditorPropertyDenoise() = default;

ActionProperty EditorPropertyDenoise::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Denoise"), QVariantMap());
}
