#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "GradientMap" macro step. This form hands back its source unchanged.
class FilterGradientMapWorker : public FilterWorker {
public:
    FilterGradientMapWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
