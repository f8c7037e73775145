/*
 * Fills a 4 x 4 image with light grey, darkens the eight listed x, y pixels and keeps the pixmap
 * in a function-local static.
 */
#include "common/widgets/TransparencyTile.h"

#include <QImage>
#include <QPixmap>

const QPixmap& transparencyTile()
{
    static const QPixmap tile = [] {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(qRgb(239, 239, 239));
        static const int dark[8][2] = {{0, 2}, {0, 3}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {3, 0}, {3, 3}};
        for (const auto& p : dark)
            image.setPixel(p[0], p[1], qRgb(220, 220, 220));
        return QPixmap::fromImage(image);
    }();
    return tile;
}
