#pragma once

#include "common/widgets/CoPixmapComboBox.h"

// Chooses how a line is built from segments; pictures are the theme images "line_<value>.png".
class LineSegmentTypeComboBox : public CoPixmapComboBox {
public:
    explicit LineSegmentTypeComboBox(QWidget* parent = nullptr);
};
