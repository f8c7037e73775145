/*
 * Strokes the same path twice, white and then dashed black on top, so the white shows through the
 * gaps; save and restore keep the caller's pen and brush.
 */
#include "editor/objects/band/TwoTonePainting.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

void paintTwoTone(QPainter* painter, const QPainterPath& path, qreal width)
{
    if (!painter)
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    QPen pen(Qt::white, width, Qt::SolidLine, Qt::FlatCap);
    pen.setCosmetic(width == 0);
    painter->setPen(pen);
    painter->drawPath(path);
    pen.setColor(Qt::black);
    pen.setDashPattern({2.0, 2.0});
    painter->setPen(pen);
    painter->drawPath(path);
    painter->restore();
}
