#include "editor/basic/EditorPropertyWave.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyWave::EditorPropertyWave(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyWave::~EditorPropertyWave() = default;

ActionProperty EditorPropertyWave::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("Wave"), QVariantMap());
}
