#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Swim" macro step. This form hands back its source unchanged.
class FilterSwimWorker : public FilterWorker {
public:
    FilterSwimWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
