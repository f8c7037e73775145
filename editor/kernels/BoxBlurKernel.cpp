/*
 * Blurs an image with a square box in two passes, by running sums whose cost per pixel does not
 * grow with the radius. Pass 1 turns source rows into rows of the shared side buffer "buf"; the
 * other pass turns that buffer's columns into the destination. All row bands must therefore be
 * done before a column band starts, since a column reads every row. Small radii use sums packed
 * into 16-bit lanes, with SSE2 where it is built in, and larger ones use plain integers; both
 * truncate the average and limit colours to alpha.
 */
#include "editor/kernels/BoxBlurKernel.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtGlobal>

#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Columns of the vertical pass walked together, so each row of the side buffer is read as a
// run of words rather than one word per cache line.
constexpr int kColumnBlock = 64;
// The vector pass reads wider runs: a narrow block touches a new page for every row it loads.
constexpr int kVectorColumnBlock = 256;
// How many rows ahead of the entering row the vector column pass asks for.
constexpr int kPrefetchRows = 6;

// One integer per channel, for radii too large for 16-bit lanes. The calling loops write a
// position's pixel first and then add and subtract to reach the next.
struct Sums {
    int a = 0, r = 0, g = 0, b = 0;

    void add(quint32 p)
    {
        a += int(p >> 24);
        r += int((p >> 16) & 0xff);
        g += int((p >> 8) & 0xff);
        b += int(p & 0xff);
    }
    void sub(quint32 p)
    {
        a -= int(p >> 24);
        r -= int((p >> 16) & 0xff);
        g -= int((p >> 8) & 0xff);
        b -= int(p & 0xff);
    }
    // Each sum indexes the table of quotients. Colours are capped at alpha, so an average alpha of
    // 100 turns a red of 120 into 100 and the result stays valid premultiplied colour.
    quint32 pixel(const int* divide) const
    {
        const quint32 alpha = quint32(divide[a]);
        return (alpha << 24) | (std::min(quint32(divide[r]), alpha) << 16) |
               (std::min(quint32(divide[g]), alpha) << 8) | std::min(quint32(divide[b]), alpha);
    }
};

// The four sums in 16-bit lanes of one word: up to radius 128 a sum (at most 255 x 257) fits
// its lane, and one addition serves all channels.
struct PackedSums {
    // Blue sits in the lowest lane, then green, red and alpha in the highest.
    quint64 v = 0;

    static quint64 spread(quint32 p)
    {
        // 0x11223344 becomes 0x0011002200330044.
        const quint64 q = p;
        return (q & 0xff) | ((q & 0xff00) << 8) | ((q & 0xff0000) << 16) | ((q & 0xff000000) << 24);
    }
    // At radius 128 an add can carry into the next lane for a moment. The following sub takes the
    // carry back, because the word as a whole is exact modulo 2^64, so lanes may be read only once
    // both have run.
    void add(quint32 p) { v += spread(p); }
    void sub(quint32 p) { v -= spread(p); }
    quint32 pixel(const int* divide) const
    {
        const quint32 alpha = quint32(divide[v >> 48]);
        return (alpha << 24) | (std::min(quint32(divide[(v >> 32) & 0xffff]), alpha) << 16) |
               (std::min(quint32(divide[(v >> 16) & 0xffff]), alpha) << 8) |
               std::min(quint32(divide[v & 0xffff]), alpha);
    }
};

// 2 · 128 + 1 = 257 taps of 255 make 65535, the largest 16-bit value; radius 129 would reach
// 66045.
constexpr int kPackedRadius = 128;

// Enter and leave positions of a line of n pixels; they depend only on the position.
struct Window {
    // The pixels to add and to drop when moving from x to x + 1. With n = 10 and r = 2, x = 0 adds
    // 3 and drops 0, while x = 8 adds 9 in place of 11 and drops 6.
    std::vector<int> enter, leave;
    Window(int n, int r) : enter(size_t(n)), leave(size_t(n))
    {
        for (int x = 0; x < n; ++x) {
            // Widened to 64 bits because x + r + 1 could overflow an int for a huge radius.
            enter[size_t(x)] = int(std::min<qint64>(qint64(x) + r + 1, n - 1));
            leave[size_t(x)] = std::max(x - r, 0);
        }
    }
};

// The window at position 0: the end pixel stands for every tap before it and past the far end.
template <class S, class At>
S firstWindow(int n, int r, At&& at)
{
    S s;
    const quint32 first = at(0);
    // Pixel 0 is added r + 1 times, for itself and the r taps before it. With n = 3 and r = 4 the
    // nine taps are pixel 0 five times, then 1, 2, 2, 2.
    for (int k = -r; k <= 0; ++k)
        s.add(first);
    for (int k = 1; k <= r; ++k)
        s.add(at(std::min(k, n - 1)));
    return s;
}

#if defined(__SSE2__)
// Sums of up to radius 128 in 16-bit lanes, two pixels to a register. Division by the tap count
// is a multiply-high with a rounding step, exact for every 16-bit sum, so the result equals the
// table's.
class VectorBox {
public:
    // Needs at least 2 taps, as the shift would be negative for 1; a radius of 0 never gets here
    // because it is copied. l is the smallest power with 2^l ≥ taps. For 5 taps, l = 3, the
    // multiplier is 39321 + 1 = 39322 and the shift is 2.
    explicit VectorBox(int taps)
    {
        int l = 0;
        while ((1 << l) < taps)
            ++l;
        m_magic = _mm_set1_epi16(short(quint32((quint64(1) << 16) * quint64((1 << l) - taps) / quint64(taps)) + 1));
        m_shift = _mm_cvtsi32_si128(l - 1);
    }

    // Two pixels of sums to two pixels of output, colours limited to alpha, in the low 8 bytes.
    __m128i pixels(__m128i sums) const
    {
        // The full multiplier is 2^16 + m_magic, too wide for a lane, so the sum is added back by
        // halves, which cannot overflow. With 5 taps, 1274 gives q = 764, then (510 >> 1) + 764 =
        // 1019, and 1019 >> 2 = 254, as 1274 / 5 truncated.
        const __m128i q = _mm_mulhi_epu16(sums, m_magic);
        const __m128i v = _mm_srl_epi16(_mm_add_epi16(_mm_srli_epi16(_mm_sub_epi16(sums, q), 1), q), m_shift);
        // Copies lane 3 of each pixel, its alpha, over that pixel's four lanes. The signed minimum
        // is fine here since the averages are at most 255.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff);
        return _mm_min_epi16(v, alpha);
    }

    // Zero-extends the bytes to 16-bit lanes, first pixel in the low half, in the same channel
    // order as PackedSums.
    static __m128i widen(quint32 first, quint32 second)
    {
        const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(first)), _mm_cvtsi32_si128(int(second)));
        return _mm_unpacklo_epi8(both, _mm_setzero_si128());
    }

private:
    __m128i m_magic, m_shift;
};

// One row. Inside the row, four pixels a step: their enter and leave pixels are loaded at once
// and the four sums follow from running totals of the differences, exactly as one by one.
void boxRowVector(const quint32* in, quint32* out, int w, int radius, const Window& window, const VectorBox& box)
{
    // Pixels leaving the window are read after their own position has been written, so in and out
    // must be different memory.
    const PackedSums first = firstWindow<PackedSums>(w, radius, [in](int i) { return in[i]; });
    // Both halves of the register hold the sums at x.
    __m128i s = _mm_set1_epi64x(qint64(first.v));
    const __m128i zero = _mm_setzero_si128();
    const int* enter = window.enter.data();
    const int* leave = window.leave.data();
    int x = 0;
    while (x < w) {
        // Four steps read up to in[x + radius + 4] and back to in[x − radius], with no clamping.
        // For w = 100 and radius 10 that allows x from 10 to 85; the positions outside go one at a
        // time through the clamped tables.
        if (x >= radius && qint64(x) + radius + 4 <= qint64(w) - 1) {
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + radius + 1));
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x - radius));
            // Entering minus leaving pixels for the steps out of x and x + 1, then for x + 2 and x
            // + 3. A negative difference wraps in its lane and comes out right once added to the
            // sum.
            const __m128i d01 = _mm_sub_epi16(_mm_unpacklo_epi8(e, zero), _mm_unpacklo_epi8(l, zero));
            const __m128i d23 = _mm_sub_epi16(_mm_unpackhi_epi8(e, zero), _mm_unpackhi_epi8(l, zero));
            // Adding the first difference to the upper half only gives the sums at x and x + 1.
            // Both differences together move s to x + 2 in both halves, and the same two steps on
            // d23 give x + 2, x + 3 and the s for x + 4.
            const __m128i s01 = _mm_add_epi16(s, _mm_slli_si128(d01, 8));
            const __m128i t01 = _mm_add_epi16(d01, _mm_srli_si128(d01, 8));
            const __m128i s2 = _mm_add_epi16(s, _mm_unpacklo_epi64(t01, t01));
            const __m128i s23 = _mm_add_epi16(s2, _mm_slli_si128(d23, 8));
            const __m128i t23 = _mm_add_epi16(d23, _mm_srli_si128(d23, 8));
            s = _mm_add_epi16(s2, _mm_unpacklo_epi64(t23, t23));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(box.pixels(s01), box.pixels(s23)));
            x += 4;
            continue;
        }
        // Both halves hold the same sums here, so the low pixel is the answer.
        out[x] = quint32(_mm_cvtsi128_si32(_mm_packus_epi16(box.pixels(s), zero)));
        const quint32 pe = in[enter[x]], pl = in[leave[x]];
        s = _mm_sub_epi16(_mm_add_epi16(s, VectorBox::widen(pe, pe)), VectorBox::widen(pl, pl));
        ++x;
    }
}

// A block of columns down the side buffer: four pixels a load, their sums in two registers.
void boxColumnsVector(const quint32* buf, quint32* dst, int w, int h, int x0, int count, int radius,
                      const Window& window, const VectorBox& box, const int* table)
{
    const int groups = count / 4;
    // Two registers for every four columns, so count must not exceed kVectorColumnBlock. The up to
    // three columns left over keep their sums in tail.
    __m128i sums[kVectorColumnBlock / 2];
    PackedSums tail[4];
    for (int g = 0; g < groups; ++g) {
        PackedSums s[4];
        for (int c = 0; c < 4; ++c)
            s[c] = firstWindow<PackedSums>(h, radius, [&](int i) { return buf[qsizetype(i) * w + x0 + 4 * g + c]; });
        // Puts the sums of neighbouring columns side by side, in the lane order that unpacking the
        // pixel bytes gives below.
        sums[2 * g] = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&s[0].v)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&s[1].v)));
        sums[2 * g + 1] = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&s[2].v)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&s[3].v)));
    }
    for (int c = 4 * groups; c < count; ++c)
        tail[c - 4 * groups] = firstWindow<PackedSums>(h, radius, [&](int i) { return buf[qsizetype(i) * w + x0 + c]; });
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < h; ++y) {
        const quint32* enter = buf + qsizetype(window.enter[size_t(y)]) * w + x0;
        const quint32* leave = buf + qsizetype(window.leave[size_t(y)]) * w + x0;
        quint32* out = dst + qsizetype(y) * w + x0;
        // Rows lie a page or more apart, beyond what the hardware fetches ahead on its own.
        const quint32* ahead = buf + qsizetype(window.enter[size_t(std::min(y + kPrefetchRows, h - 1))]) * w + x0;
        // 16 pixels are 64 bytes, one cache line. The row asked for is clamped to the last one, so
        // it stays inside the buffer.
        for (int c = 0; c < count; c += 16)
            _mm_prefetch(reinterpret_cast<const char*>(ahead + c), _MM_HINT_T0);
        for (int g = 0; g < groups; ++g) {
            // Row y is written from the sums before they move on to row y + 1.
            const __m128i result = _mm_packus_epi16(box.pixels(sums[2 * g]), box.pixels(sums[2 * g + 1]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * g), result);
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(enter + 4 * g));
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leave + 4 * g));
            sums[2 * g] = _mm_sub_epi16(_mm_add_epi16(sums[2 * g], _mm_unpacklo_epi8(e, zero)), _mm_unpacklo_epi8(l, zero));
            sums[2 * g + 1] = _mm_sub_epi16(_mm_add_epi16(sums[2 * g + 1], _mm_unpackhi_epi8(e, zero)), _mm_unpackhi_epi8(l, zero));
        }
        for (int c = 4 * groups; c < count; ++c) {
            PackedSums& s = tail[c - 4 * groups];
            // The table gives the same quotients as the multiply, so the last columns match the
            // vector ones.
            out[c] = s.pixel(table);
            s.add(enter[c]);
            s.sub(leave[c]);
        }
    }
}
#endif

// Stands in for both passes when there is no radius. It goes straight from source to destination
// and leaves the side buffer alone, so each pass writes the same pixels.
void copyBand(FilterThreadWorkerReq* req, bool rows, int start, int end, FilterThreadWorker* worker)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int w = req->srcWidth, h = req->srcHeight;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int i = start; i < end; ++i) {
        if (rows) {
            std::copy(src + qsizetype(i) * w, src + qsizetype(i) * w + w, dst + qsizetype(i) * req->dstWidth);
        } else {
            for (int y = 0; y < h; ++y)
                dst[qsizetype(y) * req->dstWidth + i] = src[qsizetype(y) * w + i];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Runs one band of either pass with S as the type of the sums. Rows go from the source to buf,
// columns from buf to the destination, each band within its own rows or columns.
template <class S>
void blurBand(FilterThreadWorkerReq* req, bool horizontal, int start, int end, int radius, quint32* buf,
              const int* table, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (horizontal) {
        const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
        const Window window(w, radius);
#if defined(__SSE2__)
        // With SSE2, packed sums finish in this branch; Sums, and any build without SSE2, take the
        // scalar loop below, which gives the same pixels.
        if (std::is_same<S, PackedSums>::value) {
            const VectorBox box(2 * radius + 1);
            for (int y = start; y < end; ++y) {
                boxRowVector(src + qsizetype(y) * w, buf + qsizetype(y) * w, w, radius, window, box);
                if (worker->isCanceled())
                    return;
                worker->stepProgress(1);
            }
            return;
        }
#endif
        for (int y = start; y < end; ++y) {
            const quint32* in = src + qsizetype(y) * w;
            quint32* out = buf + qsizetype(y) * w;
            S s = firstWindow<S>(w, radius, [in](int i) { return in[i]; });
            for (int x = 0; x < w; ++x) {
                out[x] = s.pixel(table);
                s.add(in[window.enter[size_t(x)]]);
                s.sub(in[window.leave[size_t(x)]]);
            }
            if (worker->isCanceled())
                return;
            worker->stepProgress(1);
        }
        return;
    }
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const Window window(h, radius);
#if defined(__SSE2__)
    if (std::is_same<S, PackedSums>::value) {
        const VectorBox box(2 * radius + 1);
        // Cancelling is noticed between blocks only, and progress moves by the number of columns
        // done.
        for (int x0 = start; x0 < end; x0 += kVectorColumnBlock) {
            const int count = std::min(kVectorColumnBlock, end - x0);
            boxColumnsVector(buf, dst, w, h, x0, count, radius, window, box, table);
            if (worker->isCanceled())
                return;
            worker->stepProgress(count);
        }
        return;
    }
#endif
    // One running sum per column of the block, all moved down together row by row.
    S sums[kColumnBlock];
    for (int x0 = start; x0 < end; x0 += kColumnBlock) {
        const int count = std::min(kColumnBlock, end - x0);
        for (int c = 0; c < count; ++c)
            sums[c] = firstWindow<S>(h, radius, [&](int i) { return buf[qsizetype(i) * w + x0 + c]; });
        for (int y = 0; y < h; ++y) {
            const quint32* enter = buf + qsizetype(window.enter[size_t(y)]) * w + x0;
            const quint32* leave = buf + qsizetype(window.leave[size_t(y)]) * w + x0;
            quint32* out = dst + qsizetype(y) * w + x0;
            for (int c = 0; c < count; ++c) {
                out[c] = sums[c].pixel(table);
                sums[c].add(enter[c]);
                sums[c].sub(leave[c]);
            }
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(count);
    }
}

} // namespace

void kernelBoxBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // Any "pass" other than 1, including a missing one, means columns.
    const int radius = band.value(QStringLiteral("radius")).toInt();
    const bool horizontal = band.value(QStringLiteral("pass")).toInt() == 1;
    const int w = req->srcWidth, h = req->srcHeight;
    if (!req->srcBits || !req->dstBits || w <= 0 || h <= 0 || req->dstWidth != w || req->dstHeight != h)
        return;
    const char* first = horizontal ? "startY" : "startX";
    const char* last = horizontal ? "endY" : "endX";
    // The band is cut to the image, and an empty one returns before progress is touched.
    const int start = std::max(0, band.value(QLatin1String(first)).toInt());
    const int end = std::min(band.value(QLatin1String(last)).toInt(), horizontal ? h : w);
    if (start >= end)
        return;
    // Tested before "buf" is fetched, so a plain copy works without a side buffer.
    if (radius <= 0) {
        copyBand(req, horizontal, start, end, worker);
        return;
    }
    // Must hold w × h pixels without row padding and stay alive through both passes.
    auto* buf = static_cast<quint32*>(qvariant_cast<void*>(band.value(QStringLiteral("buf"))));
    if (!buf)
        return;
    // One lookup replaces the division: table[j] = j / taps.
    const qint64 taps = 2 * qint64(radius) + 1;
    // 256 entries per tap cover the largest sum, 255 · taps. With 5 taps there are 1280 entries
    // and entry 1274 holds 254. If the memory cannot be had, the band returns with nothing
    // written.
    std::vector<int> divide;
    try {
        divide.resize(size_t(taps) * 256);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (size_t j = 0; j < divide.size(); ++j)
        divide[j] = int(qint64(j) / taps);
    const int* table = divide.data();

    // From here on the choice affects speed and range of the sums, not the result.
    if (radius <= kPackedRadius)
        blurBand<PackedSums>(req, horizontal, start, end, radius, buf, table, worker);
    else
        blurBand<Sums>(req, horizontal, start, end, radius, buf, table, worker);
}
