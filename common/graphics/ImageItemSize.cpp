/*
 * Keeps the ratio of held pixels to nominal scene units and uses it to turn image sizes into
 * bounds and target rectangles into source pixels.
 */
#include "common/graphics/ImageItemSize.h"

#include <QtGlobal>

void ImageItemSize::reset(const QSize& size)
{
    nominal = size;
    shown = size;
    scaleX = 1.0;
    scaleY = 1.0;
}

void ImageItemSize::setShown(const QSize& size)
{
    shown = size;
    // An empty nominal size divides by 1 instead of 0.
    scaleX = double(size.width()) / qMax(1, nominal.width());
    scaleY = double(size.height()) / qMax(1, nominal.height());
}

QRectF ImageItemSize::bounds(const QImage& image) const
{
    if (image.width() > 0 && image.height() > 0) {
        const double w = image.width() / scaleX;
        const double h = image.height() / scaleY;
        // The casts cut toward zero, so width 5 starts at -2, as the integer halves below do.
        return QRectF(double(int(-w / 2.0)), double(int(-h / 2.0)), w, h);
    }
    return QRectF(-(nominal.width() / 2), -(nominal.height() / 2), nominal.width(), nominal.height());
}

double ImageItemSize::cacheScale(double viewScale) const
{
    // With a zero scale the view scale passes through undivided.
    const double s = qMin(scaleX, scaleY);
    return s > 0.0 ? viewScale / s : viewScale;
}

QRectF ImageItemSize::sourceRect(const QRectF& target, const QRectF& itemBounds) const
{
    const QRectF moved = target.translated(-itemBounds.topLeft());
    return QRectF(moved.left() * scaleX, moved.top() * scaleY, moved.width() * scaleX, moved.height() * scaleY);
}
