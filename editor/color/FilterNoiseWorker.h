#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Noise" macro step. This form hands back its source unchanged.
class FilterNoiseWorker : public FilterWorker {
public:
    FilterNoiseWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
