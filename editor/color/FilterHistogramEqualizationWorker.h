#pragma once

#include "editor/filter/FilterWorker.h"

// Contrast-limited histogram equalisation by "amount", "radius" and "saturation".
// This form hands back a copy of its source until the filter is written.
class FilterHistogramEqualizationWorker : public FilterWorker {
public:
    FilterHistogramEqualizationWorker();
    ~FilterHistogramEqualizationWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
