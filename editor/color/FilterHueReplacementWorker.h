#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "HueReplacement" macro step. This form hands back its source unchanged.
class FilterHueReplacementWorker : public FilterWorker {
public:
    FilterHueReplacementWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
