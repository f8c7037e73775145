#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "Cellophane" page: one amount slider (OneSliderFilters).
class EditorPropertyCellophane : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyCellophane(EditorArea* area, QWidget* parent = nullptr);
};
