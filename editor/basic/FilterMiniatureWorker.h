#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Miniature" macro step. This form hands back its source unchanged.
class FilterMiniatureWorker : public FilterWorker {
public:
    FilterMiniatureWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
