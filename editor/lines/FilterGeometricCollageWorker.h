#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "GeometricCollage" macro step. This form hands back its source unchanged.
class FilterGeometricCollageWorker : public FilterWorker {
public:
    FilterGeometricCollageWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
