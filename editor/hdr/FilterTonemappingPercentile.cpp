/*
 * Finds the values below which two given shares of a float plane lie, by a histogram instead of a
 * sort. percentileRange gets the extremes from minMax, counts the values into bins and reads both
 * points with one HistogramWalk. The walk only moves forward, so pLow must not be greater than
 * pHigh.
 */
#include "editor/hdr/FilterTonemappingEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Walks a histogram's bins in order, keeping the count below the bin it stands on, so that a
// second, higher point continues where the first one stopped.
class HistogramWalk {
public:
    HistogramWalk(const std::vector<quint32>& bins, float minimum, float maximum, float scale)
        : m_bins(bins)
        , m_minimum(minimum)
        , m_maximum(maximum)
        , m_scale(scale)
    {
    }

    // Interpolates inside the bin that reaches the target count. For the values 0, 1, 2, 3 there
    // are four bins of one and scale 1; target 2 stops in bin 1 with one value below it and gives
    // 0 + (1 + 1/1) / 1 = 2.
    float point(float target)
    {
        // Written as a negation so that a NaN target ends here too.
        if (!(target > 0.0f))
            return m_minimum;
        while (m_bin < m_bins.size()) {
            const double count = double(m_bins[m_bin]);
            if (m_below + count >= double(target) && count > 0)
                return m_minimum + (float(m_bin) + float((double(target) - m_below) / count)) / m_scale;
            m_below += count;
            ++m_bin;
        }
        return m_maximum;
    }

private:
    const std::vector<quint32>& m_bins;
    float m_minimum;
    float m_maximum;
    float m_scale;
    size_t m_bin = 0;
    double m_below = 0;
};

} // namespace

void FilterTonemappingEngine::percentileRange(const float* values, int width, int height, float pLow, float* low,
                                              float pHigh, float* high, int progressFrom, int progressTo)
{
    // Leaves low and high untouched, so the caller should set them beforehand.
    if (!values || width <= 0 || height <= 0)
        return;
    const qint64 n = qint64(width) * qint64(height);
    WeightedStepPlan local(progressFrom, progressTo);
    local.build({{"minmax", 10}, {"hist", 10}});
    float minimum = 0, maximum = 0;
    const auto mm = local.beginStep("minmax");
    minMax(values, width, height, minimum, maximum, int(mm.first), int(mm.second));
    // A flat plane would make the scale below divide by zero.
    if (!(maximum - minimum != 0.0f) || !std::isfinite(maximum - minimum)) {
        *low = *high = minimum;
        return;
    }
    local.beginStep("hist");
    const size_t binCount = size_t(std::min<qint64>(n, 65536));
    std::vector<quint32> bins(binCount, 0);
    const float scale = float(binCount - 1) / (maximum - minimum);
    for (qint64 i = 0; i < n; ++i) {
        const float t = (values[i] - minimum) * scale;
        // NaN and the rounding at the top stay inside the table.
        const size_t b = t >= 0.0f ? std::min(size_t(t), binCount - 1) : 0;
        ++bins[b];
    }
    HistogramWalk walk(bins, minimum, maximum, scale);
    *low = walk.point(float(n) * pLow);
    *high = walk.point(float(n) * pHigh);
}
