#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Cut" macro step. This form hands back its source unchanged.
class FilterCutWorker : public FilterWorker {
public:
    FilterCutWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
