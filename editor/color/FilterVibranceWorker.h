#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Vibrance" macro step. This form hands back its source unchanged.
class FilterVibranceWorker : public FilterWorker {
public:
    FilterVibranceWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
