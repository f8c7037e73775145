#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "ReplaceImage" macro step. This form hands back its source unchanged.
class FilterReplaceImageWorker : public FilterWorker {
public:
    FilterReplaceImageWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
