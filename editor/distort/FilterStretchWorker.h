#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Stretch" macro step. This form hands back its source unchanged.
class FilterStretchWorker : public FilterWorker {
public:
    FilterStretchWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
