#include "editor/kernels/Array2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

template <>
bool Array2D<float>::cutToDisplayRange()
{
    const quint64 n = elements();
    if (!data || n == 0)
        return false;
    // Only four order statistics are read, so they are selected instead of sorting the copy.
    std::vector<float> sorted(data, data + n);
    auto sample = [&](quint64 index) {
        std::nth_element(sorted.begin(), sorted.begin() + qint64(index), sorted.end());
        return sorted[size_t(index)];
    };
    auto percentile = [&](float percent) {
        const float d = float(n - 1) * percent * 0.01f;
        const float f = d - std::floor(d);
        const quint64 upper = std::min(quint64(std::ceil(d)), n - 1), lower = quint64(std::floor(d));
        // Linear between the two neighbours: the fraction f goes to the upper one, so a position
        // just below a whole index gives that index's value, not its neighbour's.
        return (1.0f - f) * sample(lower) + f * sample(upper);
    };
    const float low = percentile(0.1f);
    const float high = percentile(99.9f);
    if (!(high - low > 0.0f) || !std::isfinite(high - low))
        return false;
    const float k = (1.0f / (high - low)) * 2.3f;
    for (quint64 i = 0; i < n; ++i)
        data[i] = (data[i] - low) * k - 2.3f;
    return true;
}
