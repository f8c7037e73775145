#pragma once

#include "editor/filter/FilterWorker.h"

#include <vector>

// The edge-preserving blur: "type" 0 (or none) the separable smart blur of "radius" with its
// "threshold", types 1 and 2 the adaptive smoothing. The result has the source's size.
class FilterSmartBlurWorker : public FilterWorker {
public:
    FilterSmartBlurWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The Gaussian taps for a radius: 2 x max(1, ceil(radius)) + 1 of them, sigma radius / 3,
    // zero beyond the radius. A radius of 0 leaves the centre only.
    static std::vector<float> gaussianTaps(double radius, int longestSide);
};
