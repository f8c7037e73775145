#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "SuperResolution" macro step. This form hands back its source unchanged.
class FilterSuperResolutionWorker : public FilterWorker {
public:
    FilterSuperResolutionWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
