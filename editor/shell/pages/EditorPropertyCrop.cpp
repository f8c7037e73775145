#include "editor/shell/pages/EditorPropertyCrop.h"

EditorPropertyCrop::EditorPropertyCrop(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
}

EditorPropertyCrop::~EditorPropertyCrop() = default;
