#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Reflection" macro step. This form hands back its source unchanged.
class FilterReflectionWorker : public FilterWorker {
public:
    FilterReflectionWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
