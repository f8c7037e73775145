#include "editor/workers/MaiToneCurve.h"

#include <algorithm>
#include <cmath>

void MaiLogHistogram::compute(const float* values, size_t n)
{
    std::fill(counts.begin(), counts.end(), 0);
    std::fill(probabilities.begin(), probabilities.end(), 0.0);
    size_t counted = 0;
    for (size_t i = 0; i < n; ++i) {
        const float position = (values[i] - lower) / binWidth;
        // NaN and values far outside the range have no bin (and no defined int conversion).
        if (!(position > -1.0f) || !(position < float(binCount)))
            continue;
        const int bin = int(position);
        if (bin < 0 || bin >= binCount)
            continue;
        ++counts[size_t(bin)];
        ++counted;
    }
    if (counted == 0)
        return;
    for (int k = 0; k < binCount; ++k)
        probabilities[size_t(k)] = double(counts[size_t(k)]) / double(counted);
}

MaiToneCurve::MaiToneCurve(const MaiLogHistogram& histogram)
{
    const size_t bins = histogram.probabilities.size();
    double total = 0;
    for (double p : histogram.probabilities)
        total += std::cbrt(p);
    const double width = double(0.1f);
    y.assign(count, 0.0);
    // An empty histogram has no slope anywhere: the curve stays flat at 0.
    if (!(total > 0))
        return;
    for (size_t k = 1; k < count && k < bins; ++k) {
        const double slope = std::cbrt(histogram.probabilities[k]) / (total * width);
        y[k] = y[k - 1] + slope * width;
    }
}

double MaiToneCurve::value(double logLuminance) const
{
    const double x = (logLuminance - x0) / step;
    if (!(x >= 0))
        return y[0];
    const double lo = std::floor(x), hi = std::ceil(x);
    if (hi >= double(count))
        return y[count - 1];
    const size_t l = size_t(lo), h = size_t(hi);
    if (l == h)
        return y[l];
    return y[l] + (y[h] - y[l]) * (x - lo);
}
