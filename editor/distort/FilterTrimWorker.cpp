/*
 * Converts the photo to premultiplied ARGB, then keeps just the bounding rectangle of its opaque
 * pixels.
 */
#include "editor/distort/FilterTrimWorker.h"

#include "editor/filter/ImageUtil.h"

FilterTrimWorker::FilterTrimWorker() = default;

QImage FilterTrimWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const QRect rect = opaqueBoundingRect(source);
    // An untrimmable photo returns the converted image itself, sparing a second pixel copy.
    if (rect == source.rect())
        return source;
    return source.copy(rect);
}

QPoint trimCenterOffset(const QImage& image)
{
    return image.rect().center() - opaqueBoundingRect(image).center();
}
