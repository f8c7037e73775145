#pragma once

#include "editor/color/EditorAutoStretchPage.h"

// The "AutoContrast" page: stretches all channels together after clipping the threshold at both ends.
class EditorPropertyAutoContrast : public EditorAutoStretchPage {
    Q_OBJECT
public:
    explicit EditorPropertyAutoContrast(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyAutoContrast() override;
};
