#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "Erode" page: one amount slider (OneSliderFilters).
class EditorPropertyErode : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyErode(EditorArea* area, QWidget* parent = nullptr);
};
