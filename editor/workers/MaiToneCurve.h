#pragma once

#include <cstddef>
#include <vector>

// Histogram of base-10 log luminances from -6 to 9 in bins of 0.1.
struct MaiLogHistogram {
    float lower = -6.0f;
    float upper = 9.0f;
    float binWidth = 0.1f;
    int binCount = 150;
    std::vector<int> counts = std::vector<int>(150, 0);
    std::vector<double> probabilities = std::vector<double>(150, 0.0);

    // Values outside the bins are not counted; the probabilities are shares of the counted ones.
    void compute(const float* values, size_t n);
};

// A tone curve over the log luminances of the histogram whose slope in each bin follows the cube
// root of that bin's share of the pixels; it rises from 0 to at most 1.
struct MaiToneCurve {
    double x0 = -6.0;
    size_t count = 150;
    double step = (9.0 - (-6.0)) / 150.0;
    std::vector<double> y = std::vector<double>(150, 0.0);

    explicit MaiToneCurve(const MaiLogHistogram& histogram);
    // The curve at a log luminance, linear between its samples and flat outside them.
    double value(double logLuminance) const;
};
