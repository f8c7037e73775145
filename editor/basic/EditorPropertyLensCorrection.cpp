#include "editor/basic/EditorPropertyLensCorrection.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyLensCorrection::EditorPropertyLensCorrection(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyLensCorrection::~EditorPropertyLensCorrection() = default;

ActionProperty EditorPropertyLensCorrection::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("LensCorrection"), QVariantMap());
}
