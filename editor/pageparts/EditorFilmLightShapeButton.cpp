/*
 * Supplies the light shape folder, a default shape and the matching popup to the general shape
 * button.
 */
#include "editor/pageparts/EditorFilmLightShapeButton.h"

#include "common/shell/Resources.h"
#include "editor/pageparts/EditorFilmLightShapeListPopup.h"

EditorFilmLightShapeButton::EditorFilmLightShapeButton(QWidget* parent)
    : EditorFilmShapeButton(parent, shapeRoot() + QStringLiteral("/free/shape-101.png"), 1)
{
    setFocusPolicy(Qt::NoFocus);
}

QString EditorFilmLightShapeButton::shapeRoot()
{
    return toResourceUrl(QStringLiteral(":/res/filter/lightshape"));
}

// The caller sets delete-on-close, so each click needs a new popup.
EditorFilmShapeListPopup* EditorFilmLightShapeButton::createPopup()
{
    return new EditorFilmLightShapeListPopup(window());
}
