#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Trim" macro step. This form hands back its source unchanged.
class FilterTrimWorker : public FilterWorker {
public:
    FilterTrimWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
