#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Opacity" macro step. This form hands back its source unchanged.
class FilterOpacityWorker : public FilterWorker {
public:
    FilterOpacityWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
