#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Mosaic" macro step. This form hands back its source unchanged.
class FilterMosaicWorker : public FilterWorker {
public:
    FilterMosaicWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
