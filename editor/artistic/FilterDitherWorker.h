#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Dither" macro step. This form hands back its source unchanged.
class FilterDitherWorker : public FilterWorker {
public:
    FilterDitherWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
