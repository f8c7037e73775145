#pragma once

#include "editor/filter/FilterWorker.h"

// Mirrors the image left to right ("direction" "x") or top to bottom ("y").
class FilterFlipWorker : public FilterWorker {
public:
    FilterFlipWorker();
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
