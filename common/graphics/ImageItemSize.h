#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

// Size bookkeeping of the image items: the picture's nominal size in scene units, the size of
// the pixels actually held, and the scale between the two.
struct ImageItemSize {
    QSize nominal;
    QSize shown;
    double scaleX = 1.0;
    double scaleY = 1.0;

    // A new nominal size; the held pixels are taken to match it.
    void reset(const QSize& size);
    // The held pixels have this size; the scale follows.
    void setShown(const QSize& size);
    // The image measured in scene units when it has pixels, else the nominal size, centred on
    // the origin.
    QRectF bounds(const QImage& image) const;
    // The cache scale for a view scale: held pixels per screen pixel.
    double cacheScale(double viewScale) const;
    // The source pixels behind a target rectangle of an item with these bounds.
    QRectF sourceRect(const QRectF& target, const QRectF& itemBounds) const;
};
