#pragma once

#include "editor/artistic/EditorTypeAmountPage.h"

// The "Mosaic" page: a choice of four tile types and the tile size "amount"; every committed
// change runs the worker on the full-size photo.
class EditorPropertyMosaic : public EditorTypeAmountPage {
    Q_OBJECT
public:
    explicit EditorPropertyMosaic(EditorArea* area, QWidget* parent = nullptr);
};
