#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "ColorEmphasis" macro step. This form hands back its source unchanged.
class FilterColorEmphasisWorker : public FilterWorker {
public:
    FilterColorEmphasisWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
