#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "Crayon" page: one amount slider (OneSliderFilters).
class EditorPropertyCrayon : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyCrayon(EditorArea* area, QWidget* parent = nullptr);
};
