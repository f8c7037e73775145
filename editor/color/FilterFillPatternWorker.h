#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "PatternFill" macro step. This form hands back its source unchanged.
class FilterFillPatternWorker : public FilterWorker {
public:
    FilterFillPatternWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
