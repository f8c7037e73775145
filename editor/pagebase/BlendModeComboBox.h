#pragma once

#include "common/widgets/CoTrackingComboBox.h"

// The blend modes of the colour utilities, one item per table row (separators included, so an
// index is a table row); item data is the mode's key string.
class BlendModeComboBox : public CoTrackingComboBox {
    Q_OBJECT
public:
    explicit BlendModeComboBox(QWidget* parent = nullptr);

    void setBlendMode(int mode);
};
