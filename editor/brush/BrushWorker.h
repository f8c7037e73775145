#pragma once

#include "editor/filter/FilterWorker.h"

// "Filter" requests: the current tool's effect for one rectangle of the context's source.
class BrushWorker : public FilterWorker {
public:
    BrushWorker();
    ~BrushWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
