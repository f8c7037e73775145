#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "SelectiveColor" step: inks per colour range, mixed over the photo.
class FilterSelectiveColorWorker : public FilterWorker {
public:
    FilterSelectiveColorWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
