#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Strokes" macro step. This form hands back its source unchanged.
class FilterStrokesWorker : public FilterWorker {
public:
    FilterStrokesWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
