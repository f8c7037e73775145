#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Lines" macro step. This form hands back its source unchanged.
class FilterLinesWorker : public FilterWorker {
public:
    FilterLinesWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
