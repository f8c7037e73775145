/*
 * Paints a pixmap, turned about its middle, onto a transparent one of unchanged size, so corners
 * that swing outside are cut off; a null pixmap gives a null one.
 */
#include "editor/objects/RotatedPixmap.h"

#include <QPainter>

QPixmap rotatedPixmap(const QPixmap& pixmap, double degrees)
{
    if (pixmap.isNull())
        return QPixmap();
    // Drawn in device pixels: the copy at ratio 1 fills the result pixel for pixel.
    QPixmap source = pixmap;
    source.setDevicePixelRatio(1.0);
    QPixmap result(pixmap.size());
    result.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the result's pixel ratio is changed.
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QPointF centre(result.width() / 2.0, result.height() / 2.0);
        painter.translate(centre);
        painter.rotate(degrees);
        painter.translate(-centre);
        painter.drawPixmap(0, 0, source);
    }
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}
