#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "LensCorrection" macro step. This form hands back its source unchanged.
class FilterLensCorrectionWorker : public FilterWorker {
public:
    FilterLensCorrectionWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
