#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "GradientFill" macro step. This form hands back its source unchanged.
class FilterGradientFillWorker : public FilterWorker {
public:
    FilterGradientFillWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
