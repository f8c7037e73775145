#pragma once

#include "editor/filter/FilterWorker.h"

// Counts the red, green and blue values of an image into the caller's Histogram (parameter
// "histogram", a void* QVariant) on the band threads. The image comes back unchanged; the
// caller keeps the histogram alive until the run's result has arrived.
class FilterHistogramWorker : public FilterWorker {
public:
    FilterHistogramWorker();
    ~FilterHistogramWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
