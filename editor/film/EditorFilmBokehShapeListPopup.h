#pragma once

#include "editor/pageparts/EditorFilmShapeListPopup.h"

// The grid of bokeh shapes of ":/res/filter/bshape"; the companion pictures have no category
// prefix and stay out of the list.
class EditorFilmBokehShapeListPopup : public EditorFilmShapeListPopup {
    Q_OBJECT
public:
    explicit EditorFilmBokehShapeListPopup(QWidget* parent = nullptr);

    // "bshape_t-001-circle" shows as "001 circle".
    static QString shapeTitle(const QString& name);
    static QList<CoImageListCategory> loadShapeList(const QString& root);
};
