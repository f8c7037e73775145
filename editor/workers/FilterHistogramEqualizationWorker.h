#pragma once

#include "editor/filter/FilterWorker.h"

// Contrast-limited histogram equalisation of the HSL lightness by "amount" (the clip limit),
// "radius" (the window) and "saturation" (a boost in per cent). The windows are evaluated on a
// copy whose shorter side is at most 960 pixels; the full picture is remapped through the
// tables of the nearest copy pixel.
class FilterHistogramEqualizationWorker : public FilterWorker {
public:
    FilterHistogramEqualizationWorker();
    ~FilterHistogramEqualizationWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The clip limit of an amount: 0 .. 0.007 at 50 .. 0.040 at 100.
    static double clipLevel(int amount);
};
