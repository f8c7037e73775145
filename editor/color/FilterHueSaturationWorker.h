#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "HueSaturatioin" macro step. This form hands back its source unchanged.
class FilterHueSaturationWorker : public FilterWorker {
public:
    FilterHueSaturationWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
