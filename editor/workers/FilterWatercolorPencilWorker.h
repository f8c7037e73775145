#pragma once

#include "editor/filter/FilterWorker.h"

// Sobel edge lines laid over the photo in the overlay mode.
class FilterWatercolorPencilWorker : public FilterWorker {
public:
    FilterWatercolorPencilWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
