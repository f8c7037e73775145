#pragma once

#include <QImage>
#include <QSize>
#include <QTransform>

// Placing and embossing of film layer pictures.

// A transparent canvas of the target size with the picture centred on it: stretched to it
// (stretch) or covering it with one scale (otherwise), zoomed by scale percent and moved by
// offsetx / offsety percent of its overflow. Large canvases are painted on up to threads threads.
QImage placeLayer(const QImage& picture, const QSize& target, const QTransform& transform, int scale, int offsetx,
                  int offsety, bool stretch, int threads = 1);

// The picture moved |n| pixels along the diagonal (down and right for n > 0); with
// differenceOn, the clamped difference of the picture and the moved copy (flag picks which
// one is subtracted).
QImage shiftedDifference(const QImage& picture, int n, bool flag, bool differenceOn);
