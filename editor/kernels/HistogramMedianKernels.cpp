/*
 * Median filters for 32-bit pixels, run on a band of rows, with colours limited to an alpha so
 * that none exceeds it. Both kernels take their row range from sameSizeRowBand, turn the radius
 * into a whole number, and hand a negative result to copyRows. Otherwise they slide a window along
 * the row, keeping one RunningMedian per channel up to date by adding the pixels that enter and
 * removing those that leave. A square window of radius 1 takes a sorting network instead, with
 * squareMedian3At for the picture's border. Results go to the destination while neighbours are
 * still read from the source, so the two must be separate buffers.
 */
#include "editor/kernels/HistogramMedianKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using KernelRows::copyRows;
using KernelRows::sameSizeRowBand;

// The 16-bit counters hold windows of at most 65535 pixels.
constexpr int kMaxSquareRadius = 127;
// The diamond holds 2c(c + 1) + 1 pixels: 65161 at c = 180, but 65885 at 181, which a 16-bit
// counter could not hold if all had one value. The square holds (2c + 1)^2: 65025 at 127, but
// 66049 at 128.
constexpr int kMaxDiamondRadius = 180;

// One channel's sliding histogram with a median that moves from where it last was.
struct RunningMedian {
    // Not zeroed on construction, so a caller must clear or copy in all 256 counters before the
    // first add or median.
    quint16 counts[256];
    // The median found last, or -1 when none has been located yet. Set it back to -1 whenever
    // counts is replaced as a whole, since k would no longer match; k needs no reset, as the next
    // median call computes it again.
    int m = -1;
    int k = 0; // window values <= m

    // Keeps k true without a scan; while m is -1 there is no k to keep.
    void add(int v)
    {
        ++counts[v];
        if (m >= 0 && v <= m)
            ++k;
    }
    // The value must have been added before, otherwise its counter wraps round to 65535.
    void remove(int v)
    {
        --counts[v];
        if (m >= 0 && v <= m)
            --k;
    }
    // Expects n to be the number of values now in counts. Neighbouring windows share most pixels,
    // so the walk from the old m is usually short.
    int median(int n)
    {
        // The rank counted from 1, the upper middle for an even n: 9 values give rank 5, 4 values
        // give rank 3.
        const int target = n / 2 + 1;
        if (m < 0) {
            m = 0;
            k = counts[0];
            while (k < target && m < 255)
                k += counts[++m];
            return m;
        }
        // Example: in {10, 20, 30} the target is 2, with m = 20 and k = 2. Swap the 20 for another
        // 10 and k is 2 again, so this loop does nothing; the next one steps down over empty
        // counters to 10, where taking off its two values would leave too few.
        while (k < target && m < 255)
            k += counts[++m];
        // Also at k == target: when the value at m has left the window, the median is the
        // largest value below it still inside, not m.
        while (m > 0 && k - counts[m] >= target)
            k -= counts[m--];
        return m;
    }
};

// ceil(radius) limited to what the counters hold; -1 for a negative radius.
int windowRadius(float radius, int limit)
{
    // Written as a negated comparison so that NaN lands here too and becomes radius 0. Values
    // between -1 and 0 pass on and round up to 0.
    if (!(radius > -1.0f))
        return std::isnan(radius) ? 0 : -1;
    // The limit comes before the conversion, so a huge or infinite radius never reaches the int
    // cast.
    return int(std::ceil(std::min(radius, float(limit))));
}

inline int channel(quint32 p, int shift)
{
    return int((p >> shift) & 0xff);
}


// The (n/2 + 1)-th smallest of each channel over the clipped 3 x 3 window, colours limited to
// the median alpha: what the counted histograms give, for the pixels the network skips.
quint32 squareMedian3At(const quint32* src, int w, int h, int x, int y)
{
    // One row per channel, lowest byte first, so v[3] is alpha. Nine slots hold the full window;
    // clipping leaves 4 values at the corner of a larger picture.
    uchar v[4][9];
    int n = 0;
    for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, h - 1); ++yy) {
        const quint32* line = src + qsizetype(yy) * w;
        for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, w - 1); ++xx, ++n)
            for (int i = 0; i < 4; ++i)
                v[i][n] = uchar(line[xx] >> (8 * i));
    }
    int m[4];
    for (int i = 0; i < 4; ++i) {
        // Only the element at n / 2 has to be in its sorted place. That is the same rank
        // RunningMedian uses, so both ways agree for clipped windows with an even count too.
        std::nth_element(v[i], v[i] + n / 2, v[i] + n);
        m[i] = v[i][n / 2];
    }
    const int a = m[3];
    return (quint32(a) << 24) | (quint32(std::min(m[2], a)) << 16) | (quint32(std::min(m[1], a)) << 8) |
           quint32(std::min(m[0], a));
}

// Radius 1 on full windows: each channel byte's median of nine as the median of the largest
// column minimum, the columns' middles' median and the smallest column maximum (exact, and
// the same value the histogram walk finds, which for nine values costs far more).
void squareMedian3Rows(const FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    // The sorted columns of the current row, one word per x with its four channels side by side.
    // They are rewritten for each inner row.
    std::vector<quint32> lo(w), mid(w), hi(w);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        quint32* out = dst + qsizetype(y) * w;
        int x = 0;
        // The network needs all nine pixels. In the first and last row, or in a picture under 3
        // wide, x stays 0 and the last loop does the whole row.
        if (y > 0 && y + 1 < h && w >= 3) {
            const quint32* a = src + qsizetype(y - 1) * w;
            const quint32* b = a + w;
            const quint32* c = b + w;
            int i = 0;
#if defined(__SSE2__)
            // Sorts three values in each byte lane. With 5, 9, 2 from top to bottom: t = 5, u = 9,
            // v = 5, which gives lo 2, mid 5, hi 9.
            for (; i + 4 <= w; i += 4) {
                const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
                const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
                const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
                const __m128i t = _mm_min_epu8(va, vb), u = _mm_max_epu8(va, vb);
                const __m128i v = _mm_max_epu8(t, vc);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lo.data() + i), _mm_min_epu8(t, vc));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(mid.data() + i), _mm_min_epu8(u, v));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(hi.data() + i), _mm_max_epu8(u, v));
            }
#endif
            // Byte-wise on whole words: the four channels never mix.
            auto minB = [](quint32 p, quint32 q) {
                quint32 r = 0;
                for (int s = 0; s < 32; s += 8)
                    r |= std::min((p >> s) & 0xffu, (q >> s) & 0xffu) << s;
                return r;
            };
            auto maxB = [](quint32 p, quint32 q) {
                quint32 r = 0;
                for (int s = 0; s < 32; s += 8)
                    r |= std::max((p >> s) & 0xffu, (q >> s) & 0xffu) << s;
                return r;
            };
            // Takes the columns left over from the blocks of four, or all of them without SSE2.
            for (; i < w; ++i) {
                const quint32 t = minB(a[i], b[i]), u = maxB(a[i], b[i]);
                const quint32 v = maxB(t, c[i]);
                lo[i] = minB(t, c[i]);
                mid[i] = minB(u, v);
                hi[i] = maxB(u, v);
            }
            out[0] = squareMedian3At(src, w, h, 0, y);
            x = 1;
#if defined(__SSE2__)
            auto load = [](const std::vector<quint32>& s, int k) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + k));
            };
            auto med3 = [](__m128i p, __m128i q, __m128i r) {
                return _mm_max_epu8(_mm_min_epu8(p, q), _mm_min_epu8(_mm_max_epu8(p, q), r));
            };
            // The loads at x + 1 reach up to x + 4, which must still be inside the row; hence x +
            // 5 <= w.
            for (; x + 5 <= w; x += 4) {
                const __m128i l = _mm_max_epu8(_mm_max_epu8(load(lo, x - 1), load(lo, x)), load(lo, x + 1));
                const __m128i g = _mm_min_epu8(_mm_min_epu8(load(hi, x - 1), load(hi, x)), load(hi, x + 1));
                // Example with columns (1, 5, 9), (2, 3, 4) and (6, 7, 8): the largest minimum is
                // 6, the median of the middles 5, the smallest maximum 4, and their median 5 is
                // that of all nine.
                const __m128i m = med3(l, med3(load(mid, x - 1), load(mid, x), load(mid, x + 1)), g);
                // Spreads the median alpha over all four bytes: 0x80 becomes 0x8080, then
                // 0x80808080.
                __m128i al = _mm_srli_epi32(m, 24);
                al = _mm_or_si128(al, _mm_slli_epi32(al, 8));
                al = _mm_or_si128(al, _mm_slli_epi32(al, 16));
                // The alpha byte meets itself, so only the colours are limited.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_min_epu8(m, al));
            }
#endif
            for (; x + 1 < w; ++x) {
                auto med3w = [&](quint32 p, quint32 q, quint32 r) { return maxB(minB(p, q), minB(maxB(p, q), r)); };
                const quint32 l = maxB(maxB(lo[x - 1], lo[x]), lo[x + 1]);
                const quint32 g = minB(minB(hi[x - 1], hi[x]), hi[x + 1]);
                const quint32 m = med3w(l, med3w(mid[x - 1], mid[x], mid[x + 1]), g);
                const quint32 al = m >> 24;
                out[x] = minB(m, al * 0x01010101u);
            }
        }
        // After the network only the last column is left here.
        for (; x < w; ++x)
            out[x] = squareMedian3At(src, w, h, x, y);
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}

} // namespace

// Gives each colour its median over the diamond |dx| + |dy| <= c, clipped to the picture. Alpha is
// kept from the centre pixel and limits the colours, so even radius 0 can change a pixel whose
// colour exceeds its alpha.
void kernelHistogramBilateral(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int c = windowRadius(band.value(QStringLiteral("radius")).toFloat(), kMaxDiamondRadius);
    if (c < 0) {
        copyRows(req, start, end, worker);
        return;
    }
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    RunningMedian red, green, blue;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // The histograms start afresh on each row, because at the end of a row they hold the
        // window of its right edge.
        std::memset(red.counts, 0, sizeof red.counts);
        std::memset(green.counts, 0, sizeof green.counts);
        std::memset(blue.counts, 0, sizeof blue.counts);
        red.m = green.m = blue.m = -1;
        int n = 0;
        const int dyFirst = std::max(y - c, 0) - y, dyLast = std::min(y + c, h - 1) - y;
        for (int dy = dyFirst; dy <= dyLast; ++dy) {
            const quint32* line = src + qsizetype(y + dy) * w;
            // At x = 0 only the right half of the diamond is inside the picture, and it narrows by
            // one pixel per row away from the centre.
            const int last = std::min(c - std::abs(dy), w - 1);
            for (int x = 0; x <= last; ++x) {
                red.add(channel(line[x], 16));
                green.add(channel(line[x], 8));
                blue.add(channel(line[x], 0));
                ++n;
            }
        }
        quint32* out = dst + qsizetype(y) * w;
        const quint32* in = src + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const quint32 a = in[x] >> 24;
            const quint32 r = std::min(quint32(red.median(n)), a);
            const quint32 g = std::min(quint32(green.median(n)), a);
            const quint32 b = std::min(quint32(blue.median(n)), a);
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
            for (int dy = dyFirst; dy <= dyLast; ++dy) {
                const quint32* line = src + qsizetype(y + dy) * w;
                const int r0 = c - std::abs(dy);
                // Moves the window to x + 1, row by row. With c = 2 and dy = 1, r0 is 1: at x = 4
                // the row covers 3 to 5, so 6 enters and 3 leaves. The bounds tests skip columns
                // outside the picture, and n follows each change.
                if (x + r0 + 1 < w) {
                    const quint32 p = line[x + r0 + 1];
                    red.add(channel(p, 16));
                    green.add(channel(p, 8));
                    blue.add(channel(p, 0));
                    ++n;
                }
                if (x - r0 >= 0) {
                    const quint32 p = line[x - r0];
                    red.remove(channel(p, 16));
                    green.remove(channel(p, 8));
                    blue.remove(channel(p, 0));
                    --n;
                }
            }
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}

// Gives all four channels their median over the clipped square of side 2c + 1. Unlike the diamond
// kernel, alpha is filtered as well, and the colours are limited to its median.
void kernelHistogramMedian(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const float radius = float(band.value(QStringLiteral("radius")).toDouble());
    const int c = windowRadius(radius, kMaxSquareRadius);
    if (c < 0) {
        copyRows(req, start, end, worker);
        return;
    }
    if (c == 1) {
        squareMedian3Rows(req, start, end, worker);
        return;
    }
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int shifts[4] = {16, 8, 0, 24};
    // Column histograms: the window of x = 0, carried down the rows.
    RunningMedian column[4], work[4];
    for (auto& m : column)
        std::memset(m.counts, 0, sizeof m.counts);
    // Pixels counted in column, the n of each row's first window.
    int columnCount = 0;
    const int lastColumn = std::min(c, w - 1);
    auto addRow = [&](int yy, int sign) {
        const quint32* line = src + qsizetype(yy) * w;
        // A sign of -1 becomes 65535 as quint16, and adding that wraps the counter to one less.
        for (int x = 0; x <= lastColumn; ++x)
            for (int i = 0; i < 4; ++i)
                column[i].counts[channel(line[x], shifts[i])] += quint16(sign);
        columnCount += sign * (lastColumn + 1);
    };
    // Builds the window of the band's first row from the source alone, so a band needs nothing
    // from the one before it.
    for (int yy = std::max(start - c, 0); yy <= std::min(start + c, h - 1); ++yy)
        addRow(yy, 1);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (int i = 0; i < 4; ++i) {
            // Works on a copy, since sliding to the right would spoil the x = 0 window that the
            // next row starts from.
            std::memcpy(work[i].counts, column[i].counts, sizeof work[i].counts);
            work[i].m = -1;
        }
        int n = columnCount;
        const int y0 = std::max(y - c, 0), y1 = std::min(y + c, h - 1);
        quint32* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const quint32 ma = quint32(work[3].median(n));
            const quint32 r = std::min(quint32(work[0].median(n)), ma);
            const quint32 g = std::min(quint32(work[1].median(n)), ma);
            const quint32 b = std::min(quint32(work[2].median(n)), ma);
            out[x] = (ma << 24) | (r << 16) | (g << 8) | b;
            // The same for every row of a square, so n can change once per step, by whole columns.
            // With w = 10 and c = 2, x = 0 only gains a column, x = 2 gains one and loses one, and
            // x = 8 only loses one.
            const bool enter = x + c + 1 < w, leave = x - c >= 0;
            for (int yy = y0; yy <= y1; ++yy) {
                const quint32* line = src + qsizetype(yy) * w;
                if (enter) {
                    const quint32 p = line[x + c + 1];
                    for (int i = 0; i < 4; ++i)
                        work[i].add(channel(p, shifts[i]));
                }
                if (leave) {
                    const quint32 p = line[x - c];
                    for (int i = 0; i < 4; ++i)
                        work[i].remove(channel(p, shifts[i]));
                }
            }
            n += ((enter ? 1 : 0) - (leave ? 1 : 0)) * (y1 - y0 + 1);
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
        // Carries the x = 0 window from row y to y + 1; rows outside the picture were never
        // counted, so they are neither added nor removed.
        if (y + c + 1 < h)
            addRow(y + c + 1, 1);
        if (y - c >= 0)
            addRow(y - c, -1);
    }
}
