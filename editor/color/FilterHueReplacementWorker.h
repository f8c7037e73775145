#pragma once

#include "editor/filter/FilterWorker.h"

#include <QString>

// Worker of the "HueReplacement" action: turns the hue of the pixels near a key colour's hue
// and scales their saturation and lightness. Keys without a usable hue (dark or nearly grey)
// select by brightness instead, through their own kernels. Keeps nothing between runs.
class FilterHueReplacementWorker : public FilterWorker {
public:
    FilterHueReplacementWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The kernel that serves a key colour (ARGB).
    static QString kernelFor(quint32 key);
};
