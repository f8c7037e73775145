#pragma once

#include "editor/pageparts/EditorFilmShapeButton.h"

// Shows the lamp a light preset's "lightshape" control has chosen. The chosen file stands for
// the IES file of the same name.
class EditorFilmLightShapeButton : public EditorFilmShapeButton {
    Q_OBJECT
public:
    explicit EditorFilmLightShapeButton(QWidget* parent = nullptr);

    // ":/res/filter/lightshape", resolved for the current resource folder.
    static QString shapeRoot();

protected:
    EditorFilmShapeListPopup* createPopup() override;
};
