#include "editor/color/EditorPropertyNoise.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyNoise::EditorPropertyNoise(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyNoise::~EditorPropertyNoise() = default;

ActionProperty EditorPropertyNoise::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Noise"), QVariantMap());
}
