#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Despeckle" step: a luminance median through the "Despeckle" kernel, skipping
// pixels at or beyond the black and white levels, optionally with an adaptive window.
class FilterDespeckleWorker : public FilterWorker {
public:
    FilterDespeckleWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
