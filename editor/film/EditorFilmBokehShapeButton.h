#pragma once

#include "editor/pageparts/EditorFilmShapeButton.h"

#include <QStringList>

// Shows the bokeh shape chosen for the light disks. A shape is a set of four pictures: the one
// listed and three companions the bokeh preset draws at other sizes and blurs.
class EditorFilmBokehShapeButton : public EditorFilmShapeButton {
    Q_OBJECT
public:
    explicit EditorFilmBokehShapeButton(QWidget* parent = nullptr);

    // ":/res/filter/bshape", resolved for the current resource folder.
    static QString shapeRoot();

    // The chosen file, then its companions "-001", "-002" and "-003": "bshape_t-001-circle.png"
    // gives bshape-001-circle-001.png and so on, in the same folder.
    QStringList shapeSet() const;

protected:
    EditorFilmShapeListPopup* createPopup() override;
};
