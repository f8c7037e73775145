#pragma once

#include "editor/filter/FilterWorker.h"

// Colour enhancement by "amountDrk", "amountBrt", "tolerance" and "skintones".
// This form returns a copy of the image; its own cache is empty.
class FilterMagicColorWorker : public FilterWorker {
public:
    FilterMagicColorWorker();
    ~FilterMagicColorWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
};
