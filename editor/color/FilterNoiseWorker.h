#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Noise" step: uniform, gaussian, impulse or sparse impulse noise through the
// "Noise" kernel, per channel or the same for red, green and blue ("mono").
class FilterNoiseWorker : public FilterWorker {
public:
    FilterNoiseWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
