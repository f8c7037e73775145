#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Edge" macro step. This form hands back its source unchanged.
class FilterEdgeWorker : public FilterWorker {
public:
    FilterEdgeWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
