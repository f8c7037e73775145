#include "editor/kernels/FilterHistogramEqualizationEngine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Per thread: the "calc" bands of several threads run at once.
std::vector<__m128>& scratch()
{
    thread_local std::vector<__m128> v;
    return v;
}
#endif

} // namespace

FilterHistogramEqualizationEngine::FilterHistogramEqualizationEngine() = default;

// Mirrors at both ends, again and again, so windows larger than the image stay inside it.
int FilterHistogramEqualizationEngine::reflect(int c, int size)
{
    while (c < 0 || c >= size) {
        if (c < 0)
            c = -c;
        if (c >= size)
            c = size - (c % size) - 1;
    }
    return c;
}

FilterHistogramEqualizationEngine::~FilterHistogramEqualizationEngine()
{
    delete[] m_counts;
}

void FilterHistogramEqualizationEngine::init(int bins, float clipLimit, int windowSize)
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

void FilterHistogramEqualizationEngine::windowCdf(const qint16* lightness, float* out, int x, int y, int width,
                                                       int height)
{
    if (!out || !moveWindow(lightness, x, y, width, height))
        return;
    mapping(out);
}

bool FilterHistogramEqualizationEngine::moveWindow(const qint16* lightness, int x, int y, int width, int height)
{
    if (!m_counts || !lightness || width <= 0 || height <= 0)
        return false;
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
    return true;
}

void FilterHistogramEqualizationEngine::mapping(float* out) const
{
    const float total = float(m_pixels);
    // The quotients first, in a loop of their own that vectorises; then the clipping in bin order.
    for (int k = 0; k < m_bins; ++k)
        out[k] = float(m_counts[k]) / total;
    // Clipping without a branch per bin (near the default limit it is a coin toss per bin):
    // adding 0 for a bin under the limit keeps the excess, the same sum in the same bin order.
    const float clip = m_clipLimit;
    float excess = 0;
    for (int k = 0; k < m_bins; ++k) {
        const float f = out[k];
        excess += f > clip ? f - clip : 0.0f;
        out[k] = f > clip ? clip : f;
    }
    const float share = excess > 0 ? excess / float(m_bins) : 0.0f;
    float sum = 0;
    for (int k = 0; k < m_bins; ++k) {
        sum += out[k] + share;
        out[k] = sum;
    }
}

void FilterHistogramEqualizationEngine::mappings4(const FilterHistogramEqualizationEngine* const* engines,
                                                  float* const* outs)
{
    const int bins = engines[0]->m_bins;
    const float clipLimit = engines[0]->m_clipLimit;
    bool same = bins % 4 == 0;
    for (int j = 1; j < 4; ++j)
        same = same && engines[j]->m_bins == bins && engines[j]->m_clipLimit == clipLimit;
#if defined(__SSE2__)
    if (same) {
        // Four windows side by side, one per lane: each lane does its window's operations in the
        // scalar order, so the four mappings are those of mapping(); the running sums of four
        // windows share one chain of additions.
        const __m128 total = _mm_setr_ps(float(engines[0]->m_pixels), float(engines[1]->m_pixels),
                                         float(engines[2]->m_pixels), float(engines[3]->m_pixels));
        const __m128 clip = _mm_set1_ps(clipLimit);
        __m128 excess = _mm_setzero_ps();
        // Lane j of entry k is bin k of window j.
        std::vector<__m128>& f = scratch();
        f.resize(size_t(bins));
        for (int k = 0; k < bins; k += 4) {
            __m128 c0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(engines[0]->m_counts + k)));
            __m128 c1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(engines[1]->m_counts + k)));
            __m128 c2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(engines[2]->m_counts + k)));
            __m128 c3 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(engines[3]->m_counts + k)));
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            const __m128 cs[4] = {c0, c1, c2, c3};
            for (int i = 0; i < 4; ++i) {
                const __m128 v = _mm_div_ps(_mm_cvtepi32_ps(_mm_castps_si128(cs[i])), total);
                const __m128 over = _mm_cmpgt_ps(v, clip);
                excess = _mm_add_ps(excess, _mm_and_ps(over, _mm_sub_ps(v, clip)));
                f[size_t(k + i)] = _mm_or_ps(_mm_and_ps(over, clip), _mm_andnot_ps(over, v));
            }
        }
        const __m128 share =
            _mm_and_ps(_mm_cmpgt_ps(excess, _mm_setzero_ps()), _mm_div_ps(excess, _mm_set1_ps(float(bins))));
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < bins; k += 4) {
            __m128 r[4];
            for (int i = 0; i < 4; ++i) {
                sum = _mm_add_ps(sum, _mm_add_ps(f[size_t(k + i)], share));
                r[i] = sum;
            }
            _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
            for (int j = 0; j < 4; ++j)
                _mm_storeu_ps(outs[j] + k, r[j]);
        }
        return;
    }
#endif
    for (int j = 0; j < 4; ++j)
        engines[j]->mapping(outs[j]);
}
