#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Margin" macro step. This form hands back its source unchanged.
class FilterMarginWorker : public FilterWorker {
public:
    FilterMarginWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
