#pragma once

#include "editor/filter/FilterWorker.h"

// Colour fill: lays "color" over the picture in the blend mode "blend" at "alpha" percent,
// through the "BlendColor" kernel. An "alpha" of 0 (or none) leaves the picture as it is.
class FilterFillWorker : public FilterWorker {
public:
    FilterFillWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
