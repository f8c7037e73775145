/*
 * Turns each colour of a pixel row into halftone dots by comparing it with a repeating square tile
 * of thresholds. The constructor builds the tile and the divisor that belongs to the oversampling.
 * processRow then rotates each pixel's position by the colour's angle, reads the tile around that
 * spot and averages the hits. Positions depend on x and y alone, so rows screened separately still
 * join up.
 */
#include "editor/kernels/FilterNewsprintEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

// Bounds that keep the tables and the weight sums small whatever a stored action asks for.
constexpr int MaxCellWidth = 1024;
constexpr int MaxOversampling = 64;

inline int wrap(long v, int n)
{
    // The remainder takes the sign of v: -1 with n = 20 stays -1 until n is added, giving 19.
    const long m = v % n;
    return int(m < 0 ? m + n : m);
}

// Clustered dots: corners light first, the cell centre last, thresholds spread evenly over 0..254.
std::vector<uchar> dotTable(int n)
{
    std::vector<double> value(size_t(n) * size_t(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double a = n > 1 ? (double(i) / (n - 1) - 0.5) * 2.0 : 0.0;
            const double b = n > 1 ? (double(j) / (n - 1) - 0.5) * 2.0 : 0.0;
            value[size_t(i) * n + j] = std::clamp(1.0 - (b * b + a * a), -1.0, 1.0);
        }
    }
    std::vector<int> order(value.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return value[l] < value[r]; });
    std::vector<uchar> table(value.size());
    const qint64 cells = qint64(value.size());
    // Ranks end at cells - 1, so no threshold exceeds 254; under processRow's strict comparison a
    // channel of 255 passes everywhere and 0 nowhere. A 2 x 2 tile gets 0, 63, 127 and 191.
    for (qint64 rank = 0; rank < cells; ++rank)
        table[order[rank]] = uchar(rank * 255 / cells);
    return table;
}

} // namespace

FilterNewsprintEngine::FilterNewsprintEngine(int cellWidth, int oversampling, const std::array<double, 3>& angles)
    : m_oversampling(std::clamp(oversampling, 1, MaxOversampling)), m_angles(angles)
{
    m_side = m_oversampling * std::clamp(std::abs(cellWidth), 1, MaxCellWidth);
    const int h = m_oversampling / 2 + 1;
    // The tent weights of one axis add up to h * h. Oversampling 2 gives h = 2, weights 1, 2, 1
    // and divisor 16, so a full hit sums to 16 * 255 and comes back as 255.
    m_divisor = h * h * h * h;
    m_tables[0] = dotTable(m_side);
    m_tables[1] = m_tables[0];
    m_tables[2] = m_tables[0];
}

FilterNewsprintEngine::~FilterNewsprintEngine() = default;

void FilterNewsprintEngine::processRow(int y, const quint32* src, quint32* dst, int count) const
{
    if (!src || !dst)
        return;
    const int n = m_side, half = m_oversampling / 2;
    const double Y = double(y) * m_oversampling;
    for (int x = 0; x < count; ++x) {
        const double X = double(x) * m_oversampling;
        const double r = std::sqrt(X * X + Y * Y), t = std::atan2(Y, X);
        const quint32 p = src[x];
        const int alpha = int(p >> 24);
        const int channel[3] = {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
        int out[3];
        for (int c = 0; c < 3; ++c) {
            const long cx = std::lround(r * std::cos(t + m_angles[c]));
            const long cy = std::lround(r * std::sin(t + m_angles[c]));
            const uchar* table = m_tables[c].data();
            qint64 sum = 0;
            // A tent over the pixel's footprint of the oversampled screen.
            for (int j = -half; j <= half; ++j) {
                const uchar* row = table + size_t(wrap(cy + j, n)) * n;
                const int wj = half - std::abs(j) + 1;
                for (int k = -half; k <= half; ++k) {
                    if (row[wrap(cx + k, n)] < channel[c])
                        sum += qint64(wj) * ((half - std::abs(k)) * 255 + 255);
                }
            }
            // The cap keeps a colour from exceeding its pixel's alpha, as premultiplied ARGB
            // requires.
            out[c] = std::min(int(sum / m_divisor), alpha);
        }
        dst[x] = (quint32(alpha) << 24) | (quint32(out[0]) << 16) | (quint32(out[1]) << 8) | quint32(out[2]);
    }
}
