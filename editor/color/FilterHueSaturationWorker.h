#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "HueSaturatioin" step: runs the "HueSaturation" kernel with the page's map when
// its "process" flag says some hue, saturation or lightness value is set.
class FilterHueSaturationWorker : public FilterWorker {
public:
    FilterHueSaturationWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
