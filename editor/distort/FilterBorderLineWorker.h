#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "BorderLine" macro step. This form hands back its source unchanged.
class FilterBorderLineWorker : public FilterWorker {
public:
    FilterBorderLineWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
