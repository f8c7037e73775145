#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// The masks the cut-out tools work on: the sharp mask they paint into (255 kept, 0 cut away)
// and its blurred copy, both Format_Alpha8 of the picture's size, and the tint over the picture
// that shows what is cut (drawn from the blurred copy, or from the sharp mask while it has none).
struct CutoutMaskPair {
    QImage mask;
    QImage maskBlur;
    QImage overlay;

    // A fresh pair for a picture of that size: nothing cut.
    void reset(const QSize& size);
    // Takes a pair of Alpha8 masks of that size (the blurred one may be missing); refuses others.
    bool set(const QImage& sharp, const QImage& blurred, const QSize& size);
    void clear();
    // Repaints the tint inside rect from an Alpha8 mask of the overlay's size.
    void updateOverlay(const QImage& from, const QRect& rect);
    // The mask the tint shows when the tool is idle.
    const QImage& preview() const { return maskBlur.isNull() ? mask : maskBlur; }
};
