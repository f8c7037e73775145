#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "GradientOpacity" macro step. This form hands back its source unchanged.
class FilterGradientOpacityWorker : public FilterWorker {
public:
    FilterGradientOpacityWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
