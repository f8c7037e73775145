#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "WatercolorPencil" macro step. This form hands back its source unchanged.
class FilterWatercolorPencilWorker : public FilterWorker {
public:
    FilterWatercolorPencilWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
