#pragma once

#include "editor/color/EditorAutoStretchPage.h"

// The "AutoLevel" page: stretches each colour channel after clipping the threshold at both ends.
class EditorPropertyAutoLevel : public EditorAutoStretchPage {
    Q_OBJECT
public:
    explicit EditorPropertyAutoLevel(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyAutoLevel() override;
};
