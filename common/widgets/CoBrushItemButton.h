#pragma once

#include "common/widgets/CoAbstractButton.h"

// Intermediate base of the pickers that show one fill item.
class CoBrushItemButton : public CoAbstractButton {
    Q_OBJECT
public:
    explicit CoBrushItemButton(QWidget* parent = nullptr)
        : CoAbstractButton(parent)
    {
    }
};
