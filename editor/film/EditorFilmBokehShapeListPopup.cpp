/*
 * Hands the shared shape popup the bokeh folder and the title prefix.
 */
#include "editor/film/EditorFilmBokehShapeListPopup.h"

#include "editor/film/EditorFilmBokehShapeButton.h"

namespace {
// One prefix serves the constructor, the titles and the listing, so the three cannot drift apart.
const QString titlePrefix() { return QStringLiteral("bshape_t-"); }
} // namespace

EditorFilmBokehShapeListPopup::EditorFilmBokehShapeListPopup(QWidget* parent)
    : EditorFilmShapeListPopup(parent, EditorFilmBokehShapeButton::shapeRoot(), QSize(4, 4), titlePrefix())
{
}

QString EditorFilmBokehShapeListPopup::shapeTitle(const QString& name)
{
    return EditorFilmShapeListPopup::shapeTitle(name, titlePrefix());
}

QList<CoImageListCategory> EditorFilmBokehShapeListPopup::loadShapeList(const QString& root)
{
    return EditorFilmShapeListPopup::loadShapeList(root, titlePrefix());
}
