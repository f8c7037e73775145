#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Offset" macro step. This form hands back its source unchanged.
class FilterOffsetWorker : public FilterWorker {
public:
    FilterOffsetWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
