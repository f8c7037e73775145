#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "EnhanceScans" macro step. This form hands back its source unchanged.
class FilterEnhanceScansWorker : public FilterWorker {
public:
    FilterEnhanceScansWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
