#pragma once

#include "editor/filter/FilterWorker.h"

// Black and white pixels by one of twelve methods ("ditherType"): a threshold and two ordered
// dithers run in bands by the kernel "Dither"; the error diffusions run here, row after row,
// since every pixel takes the errors of the pixels before it. Every method compares with a
// level taken from the photo's own median luminance.
class FilterDitherWorker : public FilterWorker {
public:
    FilterDitherWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The median luminance level + 1 (220 when that passes 254).
    static int medianLuminanceThreshold(const QImage& source);

private:
    QImage diffuse(const QImage& source, QImage result, int type, int threshold, int progressFrom, int progressTo);
};
