#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Curve" macro step. This form hands back its source unchanged.
class FilterCurveWorker : public FilterWorker {
public:
    FilterCurveWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
