#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Threshold" macro step. This form hands back its source unchanged.
class FilterThresholdWorker : public FilterWorker {
public:
    FilterThresholdWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
