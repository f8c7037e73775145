#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Lensfun" macro step. This form hands back its source unchanged.
class FilterLensfunWorker : public FilterWorker {
public:
    FilterLensfunWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
