/*
 * Sets, allocates and drops the source and mask pictures; a new source drops the mask, while each
 * allocation leaves the other picture alone.
 */
#include "editor/mask/MaskSource.h"

void MaskSource::setSource(const QImage& image)
{
    source = image;
    mask = QImage();
}

void MaskSource::clear()
{
    source = QImage();
    mask = QImage();
}

void MaskSource::allocateMask(const QSize& size)
{
    mask = QImage(size, QImage::Format_Alpha8);
    // An empty size or a failed allocation gives a null image, which has no pixels to fill.
    if (!mask.isNull())
        mask.fill(0);
}

void MaskSource::allocateSource(const QSize& size)
{
    source = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (!source.isNull())
        source.fill(Qt::transparent);
}
