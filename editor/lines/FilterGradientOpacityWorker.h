#pragma once

#include "editor/filter/FilterWorker.h"

// Fades the photo along an opacity ramp laid out in one of the four gradient styles, times an
// overall opacity; the colour ramp plays no part.
class FilterGradientOpacityWorker : public FilterWorker {
public:
    FilterGradientOpacityWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
