#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "Jitter" page: one amount slider (OneSliderFilters).
class EditorPropertyJitter : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyJitter(EditorArea* area, QWidget* parent = nullptr);
};
