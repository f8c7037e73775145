#pragma once

#include "editor/scene/EditorImageItem.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointF>

// An item's bounds rendered through its scene (so the off-screen buffer is used); (0, 0) of the
// image is the bounds' top-left.
struct RenderedItem {
    QImage image;
    QPointF origin;
    QRgb at(double x, double y) const { return image.pixel(int(x - origin.x()), int(y - origin.y())); }
};

inline RenderedItem renderItem(EditorImageItem* item)
{
    const QRectF bounds = item->boundingRect();
    RenderedItem r;
    r.origin = bounds.topLeft();
    r.image = QImage(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    r.image.fill(Qt::transparent);
    QPainter p(&r.image);
    item->scene()->render(&p, QRectF(QPointF(0, 0), bounds.size()), bounds);
    return r;
}
