#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "ChromaticAberration" macro step. This form hands back its source unchanged.
class FilterChromaticAberrationWorker : public FilterWorker {
public:
    FilterChromaticAberrationWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
