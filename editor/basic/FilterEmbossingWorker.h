#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "Embossing" macro step. This form hands back its source unchanged.
class FilterEmbossingWorker : public FilterWorker {
public:
    FilterEmbossingWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
