#pragma once

#include "editor/artistic/EditorPropertyOneSlider.h"

// The "WatercolorPencil" page: one amount slider (OneSliderFilters).
class EditorPropertyWatercolorPencil : public EditorPropertyOneSlider {
    Q_OBJECT
public:
    explicit EditorPropertyWatercolorPencil(EditorArea* area, QWidget* parent = nullptr);
};
