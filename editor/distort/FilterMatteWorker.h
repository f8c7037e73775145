#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Matte" macro step. This form hands back its source unchanged.
class FilterMatteWorker : public FilterWorker {
public:
    FilterMatteWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
