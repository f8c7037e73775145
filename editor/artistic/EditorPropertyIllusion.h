#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "Illusion" page: one amount slider (OneSliderFilters).
class EditorPropertyIllusion : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyIllusion(EditorArea* area, QWidget* parent = nullptr);
};
