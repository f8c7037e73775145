#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Concentric" macro step. This form hands back its source unchanged.
class FilterConcentricWorker : public FilterWorker {
public:
    FilterConcentricWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
