#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Fisheye" macro step. This form hands back its source unchanged.
class FilterFisheyeWorker : public FilterWorker {
public:
    FilterFisheyeWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
