#include "editor/kernels/WeightedMedianKernel.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using KernelRows::pointer;

namespace {

// The window of one column: counts per value and the balance of each value against the cut
// (+count at or below it, -count above it). The plane is its own guidance, so only the
// diagonal of the joint histogram is ever non-zero and one count per value suffices. The values
// whose balance is non-zero are kept in a ring (head kHead), so the weighted balance of a row
// visits only the values present in the window.
struct ColumnWindow {
    static constexpr int kHead = 256;
    std::array<int, 256> count{};
    std::array<int, 256> balance{};
    std::array<int, 257> next{};
    std::array<int, 257> prev{};
    int cut = -1;

    ColumnWindow()
    {
        next[kHead] = prev[kHead] = kHead;
    }
    void changeBalance(int f, int delta)
    {
        const int old = balance[f];
        balance[f] = old + delta;
        if (old == 0 && balance[f] != 0) {
            next[f] = next[kHead];
            prev[f] = kHead;
            prev[next[kHead]] = f;
            next[kHead] = f;
        } else if (old != 0 && balance[f] == 0) {
            next[prev[f]] = next[f];
            prev[next[f]] = prev[f];
        }
    }
    void add(int v)
    {
        ++count[v];
        changeBalance(v, v > cut ? -1 : 1);
    }
    void remove(int v)
    {
        --count[v];
        changeBalance(v, v > cut ? 1 : -1);
    }
    float weighted(const float* w) const
    {
        float sum = 0;
        for (int f = next[kHead]; f != kHead; f = next[f])
            sum += float(balance[f]) * w[f];
        return sum;
    }
    // Tracks the cut from where the previous row left it; the walk stays inside 0..255 for any
    // weights, so zero or negative tables give a value, never a step outside the tables.
    int median(const float* w)
    {
        float b = weighted(w);
        if (b >= 0) {
            while (cut > 0) {
                const float d = 2.0f * float(count[cut]) * w[cut];
                changeBalance(cut, -2 * count[cut]);
                --cut;
                b -= d;
                if (b < 0)
                    return cut + 1;
            }
            return 0;
        }
        while (cut != 255) {
            const int up = cut + 1;
            const float d = 2.0f * float(count[up]) * w[up];
            changeBalance(up, 2 * count[up]);
            cut = up;
            b += d;
            if (b >= 0)
                break;
        }
        return std::max(cut, 0);
    }
};

// One weight everywhere that is a positive power of two makes every balance above an exact
// multiple of it, so the walk finds the plain lower median: the ceil(n / 2)-th smallest of the n
// values in the window. Other tables keep the weighted walk.
bool plainMedianWeights(const float* w)
{
    const float v = w[0];
    int exponent = 0;
    if (!(v > 0.0f) || !std::isfinite(v) || std::frexp(v, &exponent) != 0.5f || exponent < -100 || exponent > 100)
        return false;
    for (int i = 1; i < 256 * 256; ++i)
        if (w[i] != v)
            return false;
    return true;
}

// Counts of 16-bit lanes hold any window up to this radius ((2r + 1)^2 < 65536).
constexpr int kPlainMaxRadius = 127;
constexpr int kStripWidth = 256;

// The histogram of one column's slice of rows: 16 coarse bins over 256 fine ones.
struct ColumnHistogram {
    std::uint16_t coarse[16];
    std::uint16_t fine[256];
};

inline void addBins(std::uint16_t* to, const std::uint16_t* from)
{
    for (int i = 0; i < 16; ++i)
        to[i] = std::uint16_t(to[i] + from[i]);
}

inline void subtractBins(std::uint16_t* to, const std::uint16_t* from)
{
    for (int i = 0; i < 16; ++i)
        to[i] = std::uint16_t(to[i] - from[i]);
}

// The lower median of columns [s0, s1) for every row into out (rows of s1 - s0 values):
// the window's histogram slides along each row over per-column histograms that slide down the
// rows, the fine bins brought up to date only for the coarse bin holding the median. Windows
// are cut at the borders, as in the weighted walk.
void plainMedianStrip(const uchar* src, int W, int H, int r, int s0, int s1, uchar* out)
{
    const int x0 = s0 - r;
    const int x1 = s1 + r;
    // Columns outside the picture keep empty histograms.
    std::vector<ColumnHistogram> columns(size_t(x1 - x0));
    std::fill(reinterpret_cast<char*>(columns.data()), reinterpret_cast<char*>(columns.data() + columns.size()), 0);
    const int h0 = std::max(0, x0), h1 = std::min(W, x1);
    const auto addRow = [&](int y) {
        const uchar* row = src + qsizetype(y) * W;
        for (int x = h0; x < h1; ++x) {
            ColumnHistogram& h = columns[size_t(x - x0)];
            const int v = row[x];
            ++h.fine[v];
            ++h.coarse[v >> 4];
        }
    };
    const auto removeRow = [&](int y) {
        const uchar* row = src + qsizetype(y) * W;
        for (int x = h0; x < h1; ++x) {
            ColumnHistogram& h = columns[size_t(x - x0)];
            const int v = row[x];
            --h.fine[v];
            --h.coarse[v >> 4];
        }
    };
    for (int y = 0; y <= std::min(r, H - 1); ++y)
        addRow(y);
    std::uint16_t coarse[16];
    std::uint16_t fine[16][16];
    int updated[16];
    for (int y = 0; y < H; ++y) {
        if (y > 0) {
            if (y + r < H)
                addRow(y + r);
            if (y - r - 1 >= 0)
                removeRow(y - r - 1);
        }
        const int rows = std::min(H - 1, y + r) - std::max(0, y - r) + 1;
        std::fill(coarse, coarse + 16, std::uint16_t(0));
        for (int x = s0 - r; x <= s0 + r; ++x)
            addBins(coarse, columns[size_t(x - x0)].coarse);
        std::fill(updated, updated + 16, INT_MIN);
        for (int c = s0; c < s1; ++c) {
            if (c > s0) {
                addBins(coarse, columns[size_t(c + r - x0)].coarse);
                subtractBins(coarse, columns[size_t(c - r - 1 - x0)].coarse);
            }
            const int cols = std::min(W - 1, c + r) - std::max(0, c - r) + 1;
            const int k = (rows * cols + 1) / 2;
            int below = 0;
            int b = 0;
            while (below + coarse[b] < k)
                below += coarse[b++];
            std::uint16_t* f = fine[b];
            const int offset = 16 * b;
            const int steps = updated[b] == INT_MIN ? INT_MAX : c - updated[b];
            if (steps > r) {
                std::fill(f, f + 16, std::uint16_t(0));
                for (int x = c - r; x <= c + r; ++x)
                    addBins(f, columns[size_t(x - x0)].fine + offset);
            } else {
                for (int u = updated[b] + 1; u <= c; ++u) {
                    addBins(f, columns[size_t(u + r - x0)].fine + offset);
                    subtractBins(f, columns[size_t(u - r - 1 - x0)].fine + offset);
                }
            }
            updated[b] = c;
            int v = 0;
            while (below + f[v] < k)
                below += f[v++];
            out[qsizetype(y) * (s1 - s0) + (c - s0)] = uchar(offset + v);
        }
    }
}

// The k-th smallest of the window at (c, y) cut at the borders, k = ceil(n / 2).
uchar plainMedianAt(const uchar* src, int W, int H, int r, int c, int y, std::vector<uchar>& values)
{
    values.clear();
    for (int yy = std::max(0, y - r); yy <= std::min(H - 1, y + r); ++yy)
        for (int xx = std::max(0, c - r); xx <= std::min(W - 1, c + r); ++xx)
            values.push_back(src[qsizetype(yy) * W + xx]);
    const size_t k = (values.size() + 1) / 2;
    std::nth_element(values.begin(), values.begin() + qsizetype(k - 1), values.end());
    return values[k - 1];
}

#if defined(__SSE2__)
// The median of 25 vectors of 16 values each: a selection network of 99 exchanges, the median
// ending in p[12] (checked on every input of zeros and ones, which suffices for networks).
inline __m128i median25(__m128i* p)
{
    const auto sort = [p](int a, int b) {
        const __m128i lo = _mm_min_epu8(p[a], p[b]);
        p[b] = _mm_max_epu8(p[a], p[b]);
        p[a] = lo;
    };
    sort(0, 1); sort(3, 4); sort(2, 4); sort(2, 3); sort(6, 7); sort(5, 7); sort(5, 6); sort(9, 10);
    sort(8, 10); sort(8, 9); sort(12, 13); sort(11, 13); sort(11, 12); sort(15, 16); sort(14, 16);
    sort(14, 15); sort(18, 19); sort(17, 19); sort(17, 18); sort(21, 22); sort(20, 22); sort(20, 21);
    sort(23, 24); sort(2, 5); sort(3, 6); sort(0, 6); sort(0, 3); sort(4, 7); sort(1, 7); sort(1, 4);
    sort(11, 14); sort(8, 14); sort(8, 11); sort(12, 15); sort(9, 15); sort(9, 12); sort(13, 16); sort(10, 16);
    sort(10, 13); sort(20, 23); sort(17, 23); sort(17, 20); sort(21, 24); sort(18, 24); sort(18, 21);
    sort(19, 22); sort(8, 17); sort(9, 18); sort(0, 18); sort(0, 9); sort(10, 19); sort(1, 19); sort(1, 10);
    sort(11, 20); sort(2, 20); sort(2, 11); sort(12, 21); sort(3, 21); sort(3, 12); sort(13, 22); sort(4, 22);
    sort(4, 13); sort(14, 23); sort(5, 23); sort(5, 14); sort(15, 24); sort(6, 24); sort(6, 15); sort(7, 16);
    sort(7, 19); sort(13, 21); sort(15, 23); sort(7, 13); sort(7, 15); sort(1, 9); sort(3, 11); sort(5, 17);
    sort(11, 17); sort(9, 17); sort(4, 10); sort(6, 12); sort(7, 14); sort(4, 6); sort(4, 7); sort(12, 14);
    sort(10, 14); sort(6, 7); sort(10, 12); sort(6, 10); sort(6, 17); sort(12, 17); sort(7, 17); sort(7, 10);
    sort(12, 18); sort(7, 12); sort(10, 18); sort(12, 20); sort(10, 20); sort(10, 12);
    return p[12];
}
#endif

// Radius 2: whole 5 x 5 windows through the network, 16 columns at a time; the border rows and
// columns (and a strip's last few columns) one window at a time.
void plainMedian5Strip(const uchar* src, int W, int H, int s0, int s1, uchar* out)
{
    std::vector<uchar> values;
    values.reserve(25);
    for (int y = 0; y < H; ++y) {
        int c = s0;
#if defined(__SSE2__)
        if (y >= 2 && y + 2 < H) {
            for (; c < 2 && c < s1; ++c)
                out[qsizetype(y) * (s1 - s0) + (c - s0)] = plainMedianAt(src, W, H, 2, c, y, values);
            const auto sixteen = [&](int at) {
                __m128i p[25];
                for (int dy = 0; dy < 5; ++dy) {
                    const uchar* row = src + qsizetype(y + dy - 2) * W + at - 2;
                    for (int dx = 0; dx < 5; ++dx)
                        p[dy * 5 + dx] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + dx));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + qsizetype(y) * (s1 - s0) + (at - s0)), median25(p));
            };
            for (; c + 16 <= s1 && c + 16 + 2 <= W; c += 16)
                sixteen(c);
            // A short rest is done again with the columns before it.
            if (c < s1 && s1 - 16 >= std::max(s0, 2) && s1 + 2 <= W) {
                sixteen(s1 - 16);
                c = s1;
            }
        }
#endif
        for (; c < s1; ++c)
            out[qsizetype(y) * (s1 - s0) + (c - s0)] = plainMedianAt(src, W, H, 2, c, y, values);
    }
}

} // namespace

void kernelWeightedMedian(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const uchar>(band, "src");
    auto* dst = pointer<uchar>(band, "dst");
    const auto* wMap = pointer<const float>(band, "wMap");
    const int W = req->srcWidth, H = req->srcHeight;
    if (!src || !dst || !wMap || W <= 0 || H <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startX")).toInt());
    const int end = std::min(band.value(QStringLiteral("endX")).toInt(), W);
    if (start >= end)
        return;
    const int r = std::clamp(band.value(QStringLiteral("radius")).toInt(), 0, std::max(W, H));
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (r <= kPlainMaxRadius && plainMedianWeights(wMap)) {
        // Strips are worked out whole and written row by row (a column at a time, the writes
        // would miss the cache on every row). A cancel seen before a strip still gets the
        // current column; one that comes during a strip stops the band at the strip's end.
        std::vector<uchar> strip(size_t(std::min(kStripWidth, end - start)) * size_t(H));
        for (int s0 = start; s0 < end; s0 += kStripWidth) {
            const int s1 = worker->isCanceled() ? s0 + 1 : std::min(end, s0 + kStripWidth);
            if (r == 2)
                plainMedian5Strip(src, W, H, s0, s1, strip.data());
            else
                plainMedianStrip(src, W, H, r, s0, s1, strip.data());
            for (int y = 0; y < H; ++y)
                std::copy_n(strip.data() + qsizetype(y) * (s1 - s0), s1 - s0, dst + qsizetype(y) * W + s0);
            worker->stepProgress(s1 - s0);
            if (worker->isCanceled())
                return;
        }
        return;
    }
    for (int c = start; c < end; ++c) {
        ColumnWindow window;
        const int c0 = std::max(0, c - r), c1 = std::min(c + r, W - 1);
        for (int y = 0; y <= std::min(r, H - 1); ++y)
            for (int x = c0; x <= c1; ++x)
                window.add(src[qsizetype(y) * W + x]);
        for (int y = 0; y < H; ++y) {
            const int g = src[qsizetype(y) * W + c];
            dst[qsizetype(y) * W + c] = uchar(window.median(wMap + g * 256));
            if (y + r + 1 < H)
                for (int x = c0; x <= c1; ++x)
                    window.add(src[qsizetype(y + r + 1) * W + x]);
            if (y - r >= 0)
                for (int x = c0; x <= c1; ++x)
                    window.remove(src[qsizetype(y - r) * W + x]);
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}
