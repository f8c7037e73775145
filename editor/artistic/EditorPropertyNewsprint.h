#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "Newsprint" page: one amount slider (OneSliderFilters).
class EditorPropertyNewsprint : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyNewsprint(EditorArea* area, QWidget* parent = nullptr);
};
