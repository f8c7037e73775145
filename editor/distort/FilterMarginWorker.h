#pragma once

#include "editor/filter/FilterWorker.h"

#include <QMargins>
#include <QPoint>
#include <QVariantMap>

// Pixel margins (left, top, right, bottom) of a margin parameter map for a photo of the given
// size. Negative margins read as 0; every margin stays within half the shorter side, in
// pixels and in percent alike.
QMargins resolveMargins(const QVariantMap& parameters, int width, int height);
// How far the photo's centre moves from the canvas centre under these margins.
QPoint marginCentreShift(const QVariantMap& parameters, int width, int height);

// Worker of the "Margin" action: margins around the photo (growing the canvas) or inside its
// edges, rounded corners, the margin area filled with a CoBrush. Paints on the calling thread.
class FilterMarginWorker : public FilterWorker {
public:
    FilterMarginWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
