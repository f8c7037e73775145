#pragma once

#include "common/pickers/Lut.h"
#include "editor/filter/FilterWorker.h"

// Worker of the "ColorBalance" step: the nine cyan/red, magenta/green and yellow/blue values of
// shadows, midtones and highlights become one table, applied by the "ColorBalance" kernel.
class FilterColorBalanceWorker : public FilterWorker {
public:
    FilterColorBalanceWorker();
    ~FilterColorBalanceWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The whole table of a parameter map ("red%d", "green%d", "blue%d", "preserve_luminosity").
    static Lut tableFor(const QVariantMap& parameters);
    // One channel's preset curve of a tone range (0 shadows, 1 midtones, 2 highlights).
    static Lut toneCurveLut(int range, int value, int channel);
    // One channel's stretch from black point -shadow to white point 255 - highlight.
    static Lut levelsLut(int shadow, int highlight, int channel);
};
