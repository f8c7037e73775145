#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "BWAdjust" macro step. This form hands back its source unchanged.
class FilterBWAdjustWorker : public FilterWorker {
public:
    FilterBWAdjustWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
