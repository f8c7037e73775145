#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Fill" macro step. This form hands back its source unchanged.
class FilterFillWorker : public FilterWorker {
public:
    FilterFillWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
