#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "ColorPencil" page: one amount slider (OneSliderFilters).
class EditorPropertyColorPencil : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyColorPencil(EditorArea* area, QWidget* parent = nullptr);
};
