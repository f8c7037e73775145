#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "Dilate" page: one amount slider (OneSliderFilters).
class EditorPropertyDilate : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyDilate(EditorArea* area, QWidget* parent = nullptr);
};
