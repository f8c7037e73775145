#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Dehaze" macro step. This form hands back its source unchanged.
class FilterDehazeWorker : public FilterWorker {
public:
    FilterDehazeWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
