#pragma once

#include "editor/filter/FilterWorker.h"

// Automatic white balance in Lab ("mode" "awb", "threshold" = clip percent x 100).
// This form returns a copy of the image; its own cache is empty.
class FilterAutocolorWorker : public FilterWorker {
public:
    FilterAutocolorWorker();
    ~FilterAutocolorWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;
};
