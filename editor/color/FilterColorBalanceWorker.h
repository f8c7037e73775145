#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "ColorBalance" macro step. This form hands back its source unchanged.
class FilterColorBalanceWorker : public FilterWorker {
public:
    FilterColorBalanceWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
