#pragma once

#include "editor/artistic/EditorTypeAmountPage.h"

// The "Edge" page: Sobel or Canny-style edges and their strength "amount"; every committed
// change runs the worker on the full-size photo.
class EditorPropertyEdge : public EditorTypeAmountPage {
    Q_OBJECT
public:
    explicit EditorPropertyEdge(EditorArea* area, QWidget* parent = nullptr);
};
