#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the compare image page: shows the edited image, a second image, or their
// per-channel difference, plain or amplified ten times. Works on the whole image on the
// controller thread; no kernels.
class FilterCompareImageWorker : public FilterWorker {
public:
    FilterCompareImageWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
