#include "editor/color/EditorPropertyHistogramEqualization.h"

#include "editor/shell/pages/EditorPropertyPlainBody.h"

EditorPropertyHistogramEqualization::EditorPropertyHistogramEqualization(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    EditorPropertyPlainBody::setUp(this);
}

EditorPropertyHistogramEqualization::~EditorPropertyHistogramEqualization() = default;

ActionProperty EditorPropertyHistogramEqualization::buildActionProperty(bool)
{
    return ActionProperty(QStringLiteral("HistEqualization"), QVariantMap());
}
