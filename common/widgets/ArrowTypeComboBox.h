#pragma once

#include "common/widgets/CoPixmapComboBox.h"

// Chooses an arrow head; each item's value ("stealth", "o_open_big", ...) is its user data and
// its picture the theme image "arrow_<value>.png".
class ArrowTypeComboBox : public CoPixmapComboBox {
public:
    explicit ArrowTypeComboBox(QWidget* parent = nullptr);
};
