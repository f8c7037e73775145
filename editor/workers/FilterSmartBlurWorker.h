#pragma once

#include "editor/filter/FilterWorker.h"

#include <vector>

class FilterDenoiseWorker;

// The edge-preserving blur. "type" 0 (or none): a Gaussian of "radius" in which only
// neighbours within 20 levels of the centre take part; 1: a weighted median, 2: a plain blur,
// each followed by restoring the detail where the smoothing changed a pixel more than
// "threshold" allows; any other type hands the source back. The result has the source's size.
class FilterSmartBlurWorker : public FilterWorker {
public:
    // Neighbours further than this from the centre value stay out of the type 0 mean.
    static constexpr int Threshold = 20;

    FilterSmartBlurWorker();
    ~FilterSmartBlurWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    // "radius" of the current level (3 n pixels at level n), not scaled to the picture.
    ActionProperty presetProperty() override;

    // The Gaussian taps for a radius, summing to 1: 2 x max(1, ceil(radius)) + 1 of them,
    // sigma radius / 3, zero beyond the radius. A radius of 0 or less leaves the centre only.
    static std::vector<float> gaussianTaps(double radius, int longestSide);
    // The median strength of type 1: min(W, H) / 960 x 4 x the whole-pixel radius.
    static int medianAmount(const QSize& size, int radius);

private:
    QImage selectiveGaussian(const QImage& source, const QVariantMap& parameters, int progressFrom,
                             int progressTo);
    QImage smoothAndRestore(const QImage& source, int type, const QVariantMap& parameters, int progressFrom,
                            int progressTo);

    FilterDenoiseWorker* m_median = nullptr;
    FilterDenoiseWorker* m_bilateral = nullptr;
};
