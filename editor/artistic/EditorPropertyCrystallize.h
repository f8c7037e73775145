#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "Crystallize" page: one amount slider (OneSliderFilters).
class EditorPropertyCrystallize : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyCrystallize(EditorArea* area, QWidget* parent = nullptr);
};
