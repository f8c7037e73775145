#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "SelectiveColor" macro step. This form hands back its source unchanged.
class FilterSelectiveColorWorker : public FilterWorker {
public:
    FilterSelectiveColorWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
