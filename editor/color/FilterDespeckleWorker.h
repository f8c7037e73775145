#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Despeckle" macro step. This form hands back its source unchanged.
class FilterDespeckleWorker : public FilterWorker {
public:
    FilterDespeckleWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
