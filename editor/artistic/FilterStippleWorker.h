#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Stipple" macro step. This form hands back its source unchanged.
class FilterStippleWorker : public FilterWorker {
public:
    FilterStippleWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
