/*
 * Builds one path from the drag rectangle, given in scene coordinates, and a box per caught
 * object, then strokes it in paint. The boxes are mapped as polygons, so a rotated object gets a
 * rotated box.
 */
#include "editor/objects/band/EditorObjectRubberBandSelectItem.h"

#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/TwoTonePainting.h"

#include <QPainterPath>

EditorObjectRubberBandSelectItem::EditorObjectRubberBandSelectItem(QGraphicsItem* parent)
    : QGraphicsPathItem(parent)
{
    hide();
}

void EditorObjectRubberBandSelectItem::setSelectionPath(const QRectF& rect, const QList<EditorObjectItem*>& items)
{
    QPainterPath path;
    path.addRect(mapFromScene(rect).boundingRect());
    for (EditorObjectItem* item : items)
        path.addPolygon(mapFromItem(item, item->shape(QSizeF(0, 0)).boundingRect()));
    setPath(path);
}

void EditorObjectRubberBandSelectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintTwoTone(painter, path());
}
