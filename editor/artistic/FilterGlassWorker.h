#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "FrostedGlass", "StainedGlass" macro steps. This form hands back its source unchanged.
class FilterGlassWorker : public FilterWorker {
public:
    FilterGlassWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
