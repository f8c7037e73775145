#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Posterization" macro step. This form hands back its source unchanged.
class FilterBlendImageWorker : public FilterWorker {
public:
    FilterBlendImageWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
