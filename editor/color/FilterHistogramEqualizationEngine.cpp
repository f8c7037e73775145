#include "editor/color/FilterHistogramEqualizationEngine.h"

#include <algorithm>
#include <cstring>

namespace {

// Mirrors at both ends, again and again, so windows larger than the image stay inside it.
int reflect(int c, int size)
{
    while (c < 0 || c >= size) {
        if (c < 0)
            c = -c;
        if (c >= size)
            c = size - (c % size) - 1;
    }
    return c;
}

} // namespace

FilterHistogramEqualizationEngine::FilterHistogramEqualizationEngine() = default;

FilterHistogramEqualizationEngine::~FilterHistogramEqualizationEngine()
{
    delete[] m_counts;
}

void FilterHistogramEqualizationEngine::setup(int bins, float clipLimit, int windowSize)
{
    m_bins = std::max(1, bins);
    m_binWidth = 256.0f / float(m_bins);
    delete[] m_counts;
    m_counts = new int[size_t(m_bins)]();
    m_clipLimit = clipLimit;
    // An empty window would divide by zero: one pixel is the least window.
    m_window = std::max(1, windowSize);
    m_pixels = 0;
    m_lastX = m_lastY = -1;
    for (int v = 0; v < 256; ++v)
        m_levelBins[v] = binOf(v);
}

int FilterHistogramEqualizationEngine::binOf(int v) const
{
    return std::clamp(int(float(v) / m_binWidth), 0, m_bins - 1);
}

void FilterHistogramEqualizationEngine::addRow(const qint16* lightness, int row, int x, int width, int height,
                                               int sign)
{
    const qint16* line = lightness + qsizetype(reflect(row, height)) * width;
    // Locals: the counters are written through a pointer the compiler cannot tell from members.
    const int e = m_window, left = x - e / 2;
    int* counts = m_counts;
    const int* levelBins = m_levelBins;
    auto bin = [this, levelBins](int v) { return unsigned(v) < 256u ? levelBins[v] : binOf(v); };
    if (left >= 0 && left + e <= width) {
        for (int i = 0; i < e; ++i)
            counts[bin(line[left + i])] += sign;
    } else {
        for (int i = 0; i < e; ++i)
            counts[bin(line[reflect(left + i, width)])] += sign;
    }
    m_pixels += sign * m_window;
}

void FilterHistogramEqualizationEngine::computeMapping(const qint16* lightness, float* out, int x, int y, int width,
                                                       int height)
{
    if (!m_counts || !lightness || !out || width <= 0 || height <= 0)
        return;
    const int e = m_window, top = y - e / 2;
    // Sliding needs the window of the row above in this column; anything else recounts.
    if (y > 0 && x == m_lastX && y == m_lastY + 1) {
        addRow(lightness, top - 1, x, width, height, -1);
        addRow(lightness, top + e - 1, x, width, height, 1);
    } else {
        std::fill_n(m_counts, m_bins, 0);
        m_pixels = 0;
        for (int r = 0; r < e; ++r)
            addRow(lightness, top + r, x, width, height, 1);
    }
    m_lastX = x;
    m_lastY = y;
    const float total = float(m_pixels);
    // The quotients first, in a loop of their own that vectorises; then the clipping in bin order.
    for (int k = 0; k < m_bins; ++k)
        out[k] = float(m_counts[k]) / total;
    // Clipping without a branch per bin (near the default limit it is a coin toss per bin): the
    // overshoot f - clip is positive exactly when f > clip, and adding 0 to the excess keeps it,
    // so the excess is the same sum in the same bin order.
    const float clip = m_clipLimit;
    float excess = 0;
    for (int k = 0; k < m_bins; ++k) {
        const float f = out[k];
        excess += f > clip ? f - clip : 0.0f;
        out[k] = std::min(f, clip);
    }
    const float share = excess > 0 ? excess / float(m_bins) : 0.0f;
    float sum = 0;
    for (int k = 0; k < m_bins; ++k) {
        sum += out[k] + share;
        out[k] = sum;
    }
}
