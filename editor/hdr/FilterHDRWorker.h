#pragma once

#include "editor/filter/FilterWorker.h"

// Tone mapping by "type", "amount", "vibrance", "skintones" and "radius".
// This form returns a copy of the image; its own cache is empty.
class FilterHDRWorker : public FilterWorker {
public:
    FilterHDRWorker();
    ~FilterHDRWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
};
