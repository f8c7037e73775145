#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Transform", "Warp" macro steps. This form hands back its source unchanged.
class FilterTransformWorker : public FilterWorker {
public:
    FilterTransformWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
