#pragma once

#include "common/widgets/CoTrackingComboBox.h"

// The QPainter composition modes under the blend-mode keys, one item per table row (separators
// included); item data is the mode as an int.
class CompositionModeComboBox : public CoTrackingComboBox {
    Q_OBJECT
public:
    explicit CompositionModeComboBox(QWidget* parent = nullptr);

    void setCompositionMode(int mode);
    // The mode of the current row; 0 (source over) outside the table.
    int compositionMode() const;
};
