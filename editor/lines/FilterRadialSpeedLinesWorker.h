#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "RadialSpeedLines" macro step. This form hands back its source unchanged.
class FilterRadialSpeedLinesWorker : public FilterWorker {
public:
    FilterRadialSpeedLinesWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
