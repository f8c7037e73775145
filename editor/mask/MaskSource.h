#pragma once

#include <QImage>
#include <QSize>

// What a page keeps for blending a filtered result through its mask: the unfiltered source
// and the 8-bit mask bitmap. Its address travels in the page's parameters, so a run owns the
// record it was given until its result arrives.
class MaskSource {
public:
    // Takes image as the source and lets the mask go.
    void setSource(const QImage& image);
    void clear();
    // A new mask of size, all 0.
    void allocateMask(const QSize& size);
    // A new premultiplied source of size, all transparent.
    void allocateSource(const QSize& size);

    QImage source;
    QImage mask;
};
