#pragma once

#include "editor/pageparts/EditorFilmShapeListPopup.h"

// The grid of light shapes of ":/res/filter/lightshape". Accepting reports the committed choice,
// and whatever a hover showed is taken back to it when the popup closes.
class EditorFilmLightShapeListPopup : public EditorFilmShapeListPopup {
    Q_OBJECT
public:
    explicit EditorFilmLightShapeListPopup(QWidget* parent = nullptr);

    // "shape-205-wide" shows as "205 wide".
    static QString shapeTitle(const QString& name);
    static QList<CoImageListCategory> loadShapeList(const QString& root);

public slots:
    void accept() override;
    void onClosed();
};
