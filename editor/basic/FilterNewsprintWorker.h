#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Newsprint" macro step. This form hands back its source unchanged.
class FilterNewsprintWorker : public FilterWorker {
public:
    FilterNewsprintWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
