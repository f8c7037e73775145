#include "editor/kernels/MorphologyKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_MORPHOLOGY_AVX2 1
#endif

namespace {

using KernelRows::argbLimited;
using KernelRows::copyRows;

// Pictures larger than this leave the caches before their results are read again: the final
// results are streamed to memory, which spares reading each output line in first.
constexpr qsizetype kStreamBytes = qsizetype(32) << 20;

// A square window is the same extremum taken down the columns, then along the row; window
// pixels outside the image are skipped, which the identity padding of the row reproduces.
template <bool Max>
struct Extreme {
    static constexpr quint32 identity = Max ? 0u : 0xffffffffu;

    static quint32 pick(quint32 a, quint32 b)
    {
        quint32 r = 0;
        for (int s = 0; s < 32; s += 8) {
            const quint32 x = (a >> s) & 0xff, y = (b >> s) & 0xff;
            r |= (Max ? std::max(x, y) : std::min(x, y)) << s;
        }
        return r;
    }

#if defined(__SSE2__)
    static __m128i pick(__m128i a, __m128i b) { return Max ? _mm_max_epu8(a, b) : _mm_min_epu8(a, b); }
    static __m128i load(const quint32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(quint32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif
};

#if defined(DMX_MORPHOLOGY_AVX2)
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#define DMX_AVX2 __attribute__((target("avx2")))

template <bool Max>
DMX_AVX2 inline __m256i pick8(__m256i a, __m256i b)
{
    return Max ? _mm256_max_epu8(a, b) : _mm256_min_epu8(a, b);
}

DMX_AVX2 inline __m256i load8(const quint32* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

DMX_AVX2 inline void store8(quint32* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Extremum of rows r0..r1 (none when r0 > r1) and then with row a into outA, and with row b
// into outB when Two; returns the first column left to the caller.
template <bool Max, bool Two>
DMX_AVX2 int columnsAvx2(const quint32* src, int w, int r0, int r1, const quint32* a, const quint32* b,
                         quint32* outA, quint32* outB)
{
    const __m256i id = _mm256_set1_epi32(int(Extreme<Max>::identity));
    int x = 0;
    for (; x + 32 <= w; x += 32) {
        __m256i v0 = id, v1 = id, v2 = id, v3 = id;
        if (r0 <= r1) {
            const quint32* line = src + qsizetype(r0) * w + x;
            v0 = load8(line), v1 = load8(line + 8), v2 = load8(line + 16), v3 = load8(line + 24);
        }
        for (int r = r0 + 1; r <= r1; ++r) {
            const quint32* line = src + qsizetype(r) * w + x;
            v0 = pick8<Max>(v0, load8(line));
            v1 = pick8<Max>(v1, load8(line + 8));
            v2 = pick8<Max>(v2, load8(line + 16));
            v3 = pick8<Max>(v3, load8(line + 24));
        }
        store8(outA + x, pick8<Max>(v0, load8(a + x)));
        store8(outA + x + 8, pick8<Max>(v1, load8(a + x + 8)));
        store8(outA + x + 16, pick8<Max>(v2, load8(a + x + 16)));
        store8(outA + x + 24, pick8<Max>(v3, load8(a + x + 24)));
        if (Two) {
            store8(outB + x, pick8<Max>(v0, load8(b + x)));
            store8(outB + x + 8, pick8<Max>(v1, load8(b + x + 8)));
            store8(outB + x + 16, pick8<Max>(v2, load8(b + x + 16)));
            store8(outB + x + 24, pick8<Max>(v3, load8(b + x + 24)));
        }
    }
    return x;
}

// The column extrema of four neighbouring windows of rows r0..r1 (three rows or more) moved down
// one row each: all share rows r0 + 3..r1 (c0..c1 clipped to the image), the first two rows
// r0 + 1 and r0 + 2 (a), the last two r1 + 1 and r1 + 2 (b); first, mid and last are rows r0,
// r0 + 2 and r1 + 3. Rows outside the image come as identity rows.
template <bool Max>
DMX_AVX2 int columnsQuadAvx2(const quint32* src, int w, int c0, int c1, const quint32* const* rows, quint32* const* out)
{
    const __m256i id = _mm256_set1_epi32(int(Extreme<Max>::identity));
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        __m256i c[2] = {id, id};
        for (int r = c0; r <= c1; ++r) {
            const quint32* line = src + qsizetype(r) * w + x;
            c[0] = pick8<Max>(c[0], load8(line));
            c[1] = pick8<Max>(c[1], load8(line + 8));
        }
        for (int k = 0; k < 2; ++k) {
            const int at = x + 8 * k;
            const __m256i a = pick8<Max>(c[k], pick8<Max>(load8(rows[1] + at), load8(rows[2] + at)));
            const __m256i b = pick8<Max>(c[k], pick8<Max>(load8(rows[4] + at), load8(rows[5] + at)));
            store8(out[0] + at, pick8<Max>(a, load8(rows[0] + at)));
            store8(out[1] + at, pick8<Max>(a, load8(rows[4] + at)));
            store8(out[2] + at, pick8<Max>(b, load8(rows[2] + at)));
            store8(out[3] + at, pick8<Max>(b, load8(rows[6] + at)));
        }
    }
    return x;
}

template <bool Max>
DMX_AVX2 int extendAvx2(const quint32* in, const quint32* a, const quint32* b, int w, quint32* out)
{
    int x = 0;
    for (; x + 8 <= w; x += 8)
        store8(out + x, pick8<Max>(pick8<Max>(load8(in + x), load8(a + x)), load8(b + x)));
    return x;
}

// The colour bytes of v limited to p's alpha, which the result takes over.
DMX_AVX2 inline __m256i limited8(__m256i p, __m256i v)
{
    const __m256i alphaEverywhere = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7,
                                                     7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i limited = _mm256_min_epu8(v, _mm256_shuffle_epi8(p, alphaEverywhere));
    return _mm256_blendv_epi8(limited, p, _mm256_set1_epi32(int(0xff000000u)));
}

// With Limit, the result is limited to the alpha of in's pixels as it is stored.
template <bool Max, bool Limit>
DMX_AVX2 int acrossAvx2(const quint32* padded, int w, int left, int right, const quint32* in, quint32* out)
{
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        __m256i a0 = load8(padded + x - left), a1 = load8(padded + x + 8 - left);
        for (int j = -left + 1; j <= right; ++j) {
            a0 = pick8<Max>(a0, load8(padded + x + j));
            a1 = pick8<Max>(a1, load8(padded + x + 8 + j));
        }
        if (Limit) {
            a0 = limited8(load8(in + x), a0);
            a1 = limited8(load8(in + x + 8), a1);
        }
        store8(out + x, a0);
        store8(out + x + 8, a1);
    }
    return x;
}

// From this window length on, doubling takes fewer steps than the plain run.
constexpr int kDoublingLength = 5;

// Columns per stretch of the doubling road: its level buffer stays in the first-level cache.
constexpr int kStretch = 1024;

// A long row window by doubling: level q holds the extremum of q neighbours, each level two
// of the one before, and the window is the extremum of two overlapping runs of the largest
// power of two inside it (min and max do not count twice). buffer holds kStretch + left + right.
// With stream, the limited results go straight to memory past the caches.
template <bool Max, bool Limit>
DMX_AVX2 void acrossDoublingAvx2(const quint32* padded, int w, int left, int right, const quint32* in,
                                 quint32* out, quint32* buffer, bool stream = false)
{
    using E = Extreme<Max>;
    const int length = left + right + 1;
    for (int x0 = 0; x0 < w; x0 += kStretch) {
        const int c = std::min(kStretch, w - x0);
        const quint32* base = padded + x0 - left;
        const int n = c + length - 1;
        int i = 0;
        for (; i + 8 <= n - 1; i += 8)
            store8(buffer + i, pick8<Max>(load8(base + i), load8(base + i + 1)));
        for (; i < n - 1; ++i)
            buffer[i] = E::pick(base[i], base[i + 1]);
        int q = 2;
        for (; 2 * q <= length; q *= 2) {
            const int count = n - 2 * q + 1;
            i = 0;
            for (; i + 8 <= count; i += 8)
                store8(buffer + i, pick8<Max>(load8(buffer + i), load8(buffer + i + q)));
            for (; i < count; ++i)
                buffer[i] = E::pick(buffer[i], buffer[i + q]);
        }
        const int second = length - q;
        quint32* o = out + x0;
        const quint32* p = in + x0;
        int t = 0;
        if (Limit && stream) {
            for (; t < c && (reinterpret_cast<quintptr>(o + t) & 31); ++t) {
                const quint32 v = E::pick(buffer[t], buffer[t + second]);
                o[t] = Limit ? KernelRows::clampToAlpha((p[t] & 0xff000000u) | (v & 0x00ffffffu)) : v;
            }
            for (; t + 8 <= c; t += 8) {
                __m256i v = pick8<Max>(load8(buffer + t), load8(buffer + t + second));
                if (Limit)
                    v = limited8(load8(p + t), v);
                _mm256_stream_si256(reinterpret_cast<__m256i*>(o + t), v);
            }
            _mm_sfence();
        }
        for (; t + 8 <= c; t += 8) {
            __m256i v = pick8<Max>(load8(buffer + t), load8(buffer + t + second));
            if (Limit)
                v = limited8(load8(p + t), v);
            store8(o + t, v);
        }
        for (; t < c; ++t) {
            const quint32 v = E::pick(buffer[t], buffer[t + second]);
            o[t] = Limit ? KernelRows::clampToAlpha((p[t] & 0xff000000u) | (v & 0x00ffffffu)) : v;
        }
    }
}

DMX_AVX2 int limitToAlphaAvx2(const quint32* in, const quint32* value, quint32* out, int n)
{
    int x = 0;
    for (; x + 8 <= n; x += 8)
        store8(out + x, limited8(load8(in + x), load8(value + x)));
    return x;
}
#endif

// Colour bytes limited to the source pixel's alpha, which the result takes over.
inline void limitToAlpha(const quint32* in, const quint32* value, quint32* out, int n)
{
    int x = 0;
#if defined(DMX_MORPHOLOGY_AVX2)
    if (hasAvx2())
        x = limitToAlphaAvx2(in, value, out, n);
#endif
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        __m128i a = _mm_srli_epi32(p, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i v = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(value + x)), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_and_si128(p, alphaMask), _mm_andnot_si128(alphaMask, v)));
    }
#endif
    for (; x < n; ++x)
        out[x] = KernelRows::clampToAlpha((in[x] & 0xff000000u) | (value[x] & 0x00ffffffu));
}

// The band's row buffers, allocated once per call; rows of the column results carry identity
// padding of the largest reach on both sides.
template <bool Max>
class Gather {
public:
    using E = Extreme<Max>;

    Gather(const quint32* src, int w, int h, int maxReach)
        : m_src(src), m_w(w), m_h(h), m_stream(qsizetype(w) * h * 4 > kStreamBytes)
    {
        m_reach = std::min(maxReach, w);
        for (auto& row : m_rows)
            row.assign(size_t(w) + 2 * size_t(m_reach) + 4, E::identity);
        m_identity.assign(size_t(w) + 4, E::identity);
#if defined(DMX_MORPHOLOGY_AVX2)
        m_stretch.assign(size_t(kStretch) + 2 * size_t(m_reach) + 8, E::identity);
#endif
    }

    // A padded row: index 0 is column 0.
    quint32* row(int i) { return m_rows[i].data() + m_reach; }

    // Column extremum of rows r0..r1 (clipped to the image) into out.
    void columns(int r0, int r1, quint32* out) const { window(r0, r1, -1, -1, out, nullptr); }

    // The column extrema of two neighbouring windows, rows r0..r1 into outA and r0 + 1..r1 + 1
    // into outB: the rows they share are read once.
    void columnPair(int r0, int r1, quint32* outA, quint32* outB) const { window(r0 + 1, r1, r0, r1 + 1, outA, outB); }

    // The column extrema of four neighbouring windows, rows r0..r1 and each moved down by one
    // more row, into out[0..3].
    void columnQuad(int r0, int r1, quint32* const* out) const
    {
#if defined(DMX_MORPHOLOGY_AVX2)
        if (hasAvx2() && r1 - r0 >= 2) {
            // Rows r0, r0 + 1, r0 + 2 and r1 + 1, r1 + 2, r1 + 3 by where they stand in the windows.
            const int at[7] = {r0, r0 + 1, r0 + 2, 0, r1 + 1, r1 + 2, r1 + 3};
            const quint32* rows[7];
            for (int i = 0; i < 7; ++i)
                rows[i] = inside(at[i]) ? m_src + qsizetype(at[i]) * m_w : m_identity.data();
            int x = columnsQuadAvx2<Max>(m_src, m_w, std::max(0, r0 + 3), std::min(m_h - 1, r1), rows, out);
            for (; x < m_w; ++x) {
                quint32 c = E::identity;
                for (int r = std::max(0, r0 + 3); r <= std::min(m_h - 1, r1); ++r)
                    c = E::pick(c, m_src[qsizetype(r) * m_w + x]);
                const quint32 a = E::pick(c, E::pick(rows[1][x], rows[2][x]));
                const quint32 b = E::pick(c, E::pick(rows[4][x], rows[5][x]));
                out[0][x] = E::pick(a, rows[0][x]);
                out[1][x] = E::pick(a, rows[4][x]);
                out[2][x] = E::pick(b, rows[2][x]);
                out[3][x] = E::pick(b, rows[6][x]);
            }
            return;
        }
#endif
        columnPair(r0, r1, out[0], out[1]);
        columnPair(r0 + 2, r1 + 2, out[2], out[3]);
    }

    // out = in with two more rows (each when inside the image).
    void extend(const quint32* in, int above, int below, quint32* out) const
    {
        const quint32* a = inside(above) ? m_src + qsizetype(above) * m_w : m_identity.data();
        const quint32* b = inside(below) ? m_src + qsizetype(below) * m_w : m_identity.data();
        int x = 0;
#if defined(DMX_MORPHOLOGY_AVX2)
        if (hasAvx2())
            x = extendAvx2<Max>(in, a, b, m_w, out);
#endif
#if defined(__SSE2__)
        for (; x + 4 <= m_w; x += 4)
            E::store(out + x, E::pick(E::pick(E::load(in + x), E::load(a + x)), E::load(b + x)));
#endif
        for (; x < m_w; ++x)
            out[x] = E::pick(E::pick(in[x], a[x]), b[x]);
    }

    // Row extremum over offsets -left..right of a padded row into out.
    void across(const quint32* padded, int left, int right, quint32* out) const
    {
        left = std::clamp(left, -m_reach, m_reach);
        right = std::clamp(right, -m_reach, m_reach);
        if (left + right < 0) {
            std::fill_n(out, m_w, E::identity);
            return;
        }
        int x = 0;
#if defined(DMX_MORPHOLOGY_AVX2)
        if (hasAvx2() && left + right + 1 >= kDoublingLength) {
            acrossDoublingAvx2<Max, false>(padded, m_w, left, right, nullptr, out, m_stretch.data());
            return;
        }
        if (hasAvx2())
            x = acrossAvx2<Max, false>(padded, m_w, left, right, nullptr, out);
#endif
#if defined(__SSE2__)
        for (; x + 8 <= m_w; x += 8) {
            __m128i a0 = E::load(padded + x - left), a1 = E::load(padded + x + 4 - left);
            for (int j = -left + 1; j <= right; ++j) {
                a0 = E::pick(a0, E::load(padded + x + j));
                a1 = E::pick(a1, E::load(padded + x + 4 + j));
            }
            E::store(out + x, a0);
            E::store(out + x + 4, a1);
        }
#endif
        for (; x < m_w; ++x) {
            quint32 v = padded[x - left];
            for (int j = -left + 1; j <= right; ++j)
                v = E::pick(v, padded[x + j]);
            out[x] = v;
        }
    }

    // across() limited to the alpha of in's pixels into out; scratch holds a row when needed.
    void acrossLimited(const quint32* padded, int left, int right, const quint32* in, quint32* scratch,
                       quint32* out) const
    {
#if defined(DMX_MORPHOLOGY_AVX2)
        const int l = std::clamp(left, -m_reach, m_reach), r = std::clamp(right, -m_reach, m_reach);
        if (hasAvx2() && l + r + 1 >= kDoublingLength) {
            acrossDoublingAvx2<Max, true>(padded, m_w, l, r, in, out, m_stretch.data(), m_stream);
            return;
        }
        if (hasAvx2() && l + r >= 0) {
            for (int x = acrossAvx2<Max, true>(padded, m_w, l, r, in, out); x < m_w; ++x) {
                quint32 v = padded[x - l];
                for (int j = -l + 1; j <= r; ++j)
                    v = E::pick(v, padded[x + j]);
                out[x] = KernelRows::clampToAlpha((in[x] & 0xff000000u) | (v & 0x00ffffffu));
            }
            return;
        }
#endif
        across(padded, left, right, scratch);
        limitToAlpha(in, scratch, out, m_w);
    }

private:
    bool inside(int r) const { return r >= 0 && r < m_h; }

    // Rows c0..c1 (clipped) and row a into outA, and with row b instead into outB when given;
    // rows outside the image are left out.
    void window(int c0, int c1, int a, int b, quint32* outA, quint32* outB) const
    {
        c0 = std::max(0, c0);
        c1 = std::min(m_h - 1, c1);
        const quint32* rowA = inside(a) ? m_src + qsizetype(a) * m_w : m_identity.data();
        const quint32* rowB = inside(b) ? m_src + qsizetype(b) * m_w : m_identity.data();
        int x = 0;
#if defined(DMX_MORPHOLOGY_AVX2)
        if (hasAvx2())
            x = outB ? columnsAvx2<Max, true>(m_src, m_w, c0, c1, rowA, rowB, outA, outB)
                     : columnsAvx2<Max, false>(m_src, m_w, c0, c1, rowA, rowB, outA, outB);
#endif
#if defined(__SSE2__)
        for (; x + 8 <= m_w; x += 8) {
            __m128i v0 = E::load(m_identity.data()), v1 = v0;
            for (int r = c0; r <= c1; ++r) {
                const quint32* line = m_src + qsizetype(r) * m_w + x;
                v0 = E::pick(v0, E::load(line));
                v1 = E::pick(v1, E::load(line + 4));
            }
            E::store(outA + x, E::pick(v0, E::load(rowA + x)));
            E::store(outA + x + 4, E::pick(v1, E::load(rowA + x + 4)));
            if (outB) {
                E::store(outB + x, E::pick(v0, E::load(rowB + x)));
                E::store(outB + x + 4, E::pick(v1, E::load(rowB + x + 4)));
            }
        }
#endif
        for (; x < m_w; ++x) {
            quint32 v = E::identity;
            for (int r = c0; r <= c1; ++r)
                v = E::pick(v, m_src[qsizetype(r) * m_w + x]);
            outA[x] = E::pick(v, rowA[x]);
            if (outB)
                outB[x] = E::pick(v, rowB[x]);
        }
    }

    const quint32* m_src;
    int m_w;
    int m_h;
    int m_reach = 0;
    std::vector<quint32> m_rows[4];
    std::vector<quint32> m_identity;
    // Scratch of the doubling road.
    mutable std::vector<quint32> m_stretch;
    // Whether the results are written past the caches.
    bool m_stream;
};

// Beyond this the window covers any image; the cap keeps ceil() inside int.
constexpr float kLargestFloatSize = 1048577.0f;

struct FloatWindow {
    bool copy = true;
    float size = 0.0f;
    int d = 0;
    int h = 0;
    float t = 0.0f;
};

FloatWindow floatWindow(const QVariantMap& band)
{
    FloatWindow f;
    const float s = band.value(QStringLiteral("kernelSize")).toFloat();
    if (!(s > 1.0f))
        return f;
    f.copy = false;
    f.size = std::min(s, kLargestFloatSize);
    const int c = int(std::ceil(f.size));
    f.d = c % 2 ? c : c + 1;
    f.h = f.d / 2;
    f.t = (float(f.d) - f.size) * 0.5f;
    return f;
}

template <bool Max>
void integerRows(const FilterThreadWorkerReq* req, int k, int start, int end, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int h = k / 2, after = k - h - 1;
    Gather<Max> gather(src, w, hgt, std::max(h, after));
    std::vector<quint32> result(static_cast<size_t>(w));
    const int empty = Max ? 0 : 255;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (k <= 0) {
        for (int y = start; y < end; ++y) {
            const quint32* in = src + qsizetype(y) * w;
            quint32* out = dst + qsizetype(y) * w;
            for (int x = 0; x < w; ++x) {
                const int a = int(in[x] >> 24);
                out[x] = argbLimited(a, empty, empty, empty);
            }
            worker->stepProgress(1);
        }
        return;
    }
    const int up = std::min(h, hgt), down = std::min(after, hgt);
    quint32* column[2] = {gather.row(0), gather.row(1)};
    // Rows two at a time: their windows share all rows but one each.
    for (int y = start; y < end; y += 2) {
        const int rows = std::min(2, end - y);
        if (rows == 2)
            gather.columnPair(y - up, y + down, column[0], column[1]);
        else
            gather.columns(y - up, y + down, column[0]);
        for (int i = 0; i < rows; ++i) {
            gather.acrossLimited(column[i], h, after, src + qsizetype(y + i) * w, result.data(),
                                 dst + qsizetype(y + i) * w);
            worker->stepProgress(1);
        }
    }
}

// Every outer/inner byte pair mixed by the window's t, as the per-pixel float formula gives it.
std::vector<uchar> mixTable(float t)
{
    std::vector<uchar> table(256 * 256);
    for (int o = 0; o < 256; ++o)
        for (int i = 0; i < 256; ++i)
            table[size_t(o) * 256 + size_t(i)] = uchar(int(float(o) * (1.0f - t) + float(i) * t));
    return table;
}

template <bool Max>
void floatRows(const FilterThreadWorkerReq* req, const FloatWindow& f, bool grey, int start, int end,
               FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int h = std::min(f.h, std::max(w, hgt) + 1), hi = h - 1;
    const bool mix = f.t != 0.0f;
    const std::vector<uchar> table = mix ? mixTable(f.t) : std::vector<uchar>();
    Gather<Max> gather(src, w, hgt, h);
    const size_t n = static_cast<size_t>(w);
    std::vector<quint32> inner(n), outer(n);
    quint32* colInner[2] = {gather.row(0), gather.row(1)};
    quint32* colOuter[2] = {gather.row(2), gather.row(3)};
    auto finish = [&](int y, const quint32* ci, const quint32* co) {
        const quint32* in = src + qsizetype(y) * w;
        quint32* out = dst + qsizetype(y) * w;
        if (!mix && !grey) {
            gather.acrossLimited(co, h, h, in, outer.data(), out);
            return;
        }
        gather.across(co, h, h, outer.data());
        if (mix)
            gather.across(ci, hi, hi, inner.data());
        for (int x = 0; x < w; ++x) {
            const int a = int(in[x] >> 24);
            const quint32 o = outer[x];
            if (grey) {
                int v = int((o >> 16) & 0xff);
                if (mix)
                    v = table[size_t(v) * 256 + ((inner[x] >> 16) & 0xff)];
                out[x] = argbLimited(a, v, v, v);
            } else if (mix) {
                const quint32 i = inner[x];
                const int r = table[((o >> 16) & 0xff) * 256 + ((i >> 16) & 0xff)];
                const int g = table[((o >> 8) & 0xff) * 256 + ((i >> 8) & 0xff)];
                const int b = table[(o & 0xff) * 256 + (i & 0xff)];
                out[x] = argbLimited(a, r, g, b);
            } else {
                out[x] = argbLimited(a, int((o >> 16) & 0xff), int((o >> 8) & 0xff), int(o & 0xff));
            }
        }
    };
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (!mix) {
        // Rows four at a time: their windows share all rows but three each.
        quint32* col[4] = {gather.row(0), gather.row(1), gather.row(2), gather.row(3)};
        for (int y = start; y < end;) {
            int rows = std::min(4, end - y);
            if (rows == 4) {
                gather.columnQuad(y - h, y + h, col);
            } else if (rows >= 2) {
                rows = 2;
                gather.columnPair(y - h, y + h, col[0], col[1]);
            } else {
                gather.columns(y - h, y + h, col[0]);
            }
            for (int i = 0; i < rows; ++i) {
                finish(y + i, nullptr, col[i]);
                worker->stepProgress(1);
            }
            y += rows;
        }
        return;
    }
    // Rows two at a time: their windows share all rows but one each.
    for (int y = start; y < end; y += 2) {
        const int rows = std::min(2, end - y);
        if (!mix) {
            if (rows == 2)
                gather.columnPair(y - h, y + h, colOuter[0], colOuter[1]);
            else
                gather.columns(y - h, y + h, colOuter[0]);
        } else {
            if (rows == 2)
                gather.columnPair(y - hi, y + hi, colInner[0], colInner[1]);
            else
                gather.columns(y - hi, y + hi, colInner[0]);
            for (int i = 0; i < rows; ++i)
                gather.extend(colInner[i], y + i - h, y + i + h, colOuter[i]);
        }
        for (int i = 0; i < rows; ++i) {
            finish(y + i, colInner[i], colOuter[i]);
            worker->stepProgress(1);
        }
    }
}

// The integer window on the device. Its rows reach h above and k - h - 1 below the pixel, so
// each slice of rows the device runs carries that many margin rows, and the program is told where its rows begin.
void integerOnGpu(FilterThreadWorkerReq* req, int k, const char* program, const char* kernel,
                  FilterThreadWorker* worker)
{
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QString::fromLatin1(program), QString::fromLatin1(kernel),
                              k > 0 ? k / 2 : 0, k > 0 ? k - k / 2 - 1 : 0))
        return;
    runner.addIntArg(k);
    runRowWindowPieces(runner, req, worker);
}

void floatOnGpu(FilterThreadWorkerReq* req, const FloatWindow& f, const char* program, const char* kernel,
                FilterThreadWorker* worker)
{
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QString::fromLatin1(program), QString::fromLatin1(kernel),
                              f.copy ? 0 : f.h, f.copy ? 0 : f.h + 1))
        return;
    runner.addFloatArg(f.copy ? 0.0f : f.size);
    runRowWindowPieces(runner, req, worker);
}

template <bool Max>
void integerKernel(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int k = band.value(QStringLiteral("kernelSize")).toInt();
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            integerOnGpu(req, k, Max ? "dilate.cl" : "erode.cl", Max ? "dilate" : "erode", worker);
        return;
    }
    int start, end;
    if (KernelRows::sameSizeRowBand(req, band, &start, &end))
        integerRows<Max>(req, k, start, end, worker);
}

template <bool Max>
void floatKernel(FilterThreadWorkerReq* req, const QVariantMap& band, bool grey, FilterThreadWorker* worker)
{
    const FloatWindow f = floatWindow(band);
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            floatOnGpu(req, f, Max ? "dilatef.cl" : "erodef.cl",
                       grey ? (Max ? "dilategray" : "erodegray") : (Max ? "dilatef" : "erodef"), worker);
        return;
    }
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    if (f.copy)
        copyRows(req, start, end, worker);
    else
        floatRows<Max>(req, f, grey, start, end, worker);
}

} // namespace

void kernelDilate(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    integerKernel<true>(req, band, worker);
}

void kernelErode(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    integerKernel<false>(req, band, worker);
}

void kernelDilateFloat(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    floatKernel<true>(req, band, false, worker);
}

void kernelErodeFloat(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    floatKernel<false>(req, band, false, worker);
}

void kernelDilateGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    floatKernel<true>(req, band, true, worker);
}

void kernelErodeGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    floatKernel<false>(req, band, true, worker);
}
