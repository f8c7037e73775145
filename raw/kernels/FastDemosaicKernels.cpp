#include "raw/kernels/FastDemosaicKernels.h"

#include "imageworker/RowRuns.h"

#include "imageworker/ThreadUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define DMX_DEMOSAIC_X86 1
#endif

namespace {

using namespace RawKernelArgs;

constexpr int kTile = 224;
constexpr int kTileStep = 220;
// Each tile row is worked in strips this wide (most images in one): long runs along the raw rows
// keep the prefetchers streaming, and the few rows of green, red and blue in flight stay in the
// second-level cache. The stride keeps the rows on separate cache sets.
constexpr int kStrip = 8192;
constexpr int kStripStride = kStrip + 16 + 16;
constexpr int kRing = 4;

struct Planes {
    const float* src;
    float* red;
    float* green;
    float* blue;
    int width, height;
    unsigned filters;
};

Planes planes(const QVariantMap& p)
{
    return {pointer<const float>(p, "src"), pointer<float>(p, "red"), pointer<float>(p, "green"),
            pointer<float>(p, "blue"), integer(p, "width"), integer(p, "height"),
            unsigned(integer(p, "filters"))};
}

// The raw sample at (r, c) into its own colour's plane, the 3 x 3 (clipped) averages of the
// other two colours into theirs.
void averagePixel(const Planes& pl, int r, int c)
{
    float sum[3] = {0.f, 0.f, 0.f};
    int n[3] = {0, 0, 0};
    const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, pl.height - 1);
    const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, pl.width - 1);
    for (int rr = r0; rr <= r1; ++rr) {
        for (int cc = c0; cc <= c1; ++cc) {
            const int k = fc(pl.filters, rr, cc) % 3;
            sum[k] += pl.src[size_t(rr) * size_t(pl.width) + size_t(cc)];
            ++n[k];
        }
    }
    const size_t at = size_t(r) * size_t(pl.width) + size_t(c);
    const int own = fc(pl.filters, r, c) % 3;
    float* out[3] = {pl.red, pl.green, pl.blue};
    for (int k = 0; k < 3; ++k)
        out[k][at] = k == own ? pl.src[at] : (n[k] ? sum[k] / float(n[k]) : 0.f);
}

#ifdef DMX_DEMOSAIC_X86
// averageRow's interior four pixels at a time from an even column c: every lane adds the same
// samples (or +0) to its sums in the same order and divides by the same count, so each pixel
// comes out bit for bit as in the loop a pixel at a time. Returns the first column not done.
int averageInteriorSse(const Planes& pl, int r, int rows, const int (*colour)[2], const int* own, const int (*n)[3],
                       int c, int end)
{
    const size_t W = size_t(pl.width);
    const int r0 = std::max(r - 1, 0);
    // Lane j of an even column c lies on column parity j & 1, its neighbour dc on (j + dc) & 1.
    __m128 take[3][3][3];
    __m128 mine[3], count[3];
    for (int rr = 0; rr < rows; ++rr) {
        for (int d = 0; d < 3; ++d) {
            for (int k = 0; k < 3; ++k) {
                alignas(16) uint32_t m[4];
                for (int j = 0; j < 4; ++j)
                    m[j] = colour[rr][(j + d + 1) & 1] == k ? ~0u : 0u;
                take[rr][d][k] = _mm_load_ps(reinterpret_cast<const float*>(m));
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        alignas(16) uint32_t o[4];
        alignas(16) float q[4];
        for (int j = 0; j < 4; ++j) {
            o[j] = own[j & 1] == k ? ~0u : 0u;
            // A colour no sample of the neighbourhood has sums to +0, and +0 / 1 is the +0 the
            // loop gives it.
            q[j] = float(n[j & 1][k] ? n[j & 1][k] : 1);
        }
        mine[k] = _mm_load_ps(reinterpret_cast<const float*>(o));
        count[k] = _mm_load_ps(q);
    }
    float* out[3] = {pl.red + size_t(r) * W, pl.green + size_t(r) * W, pl.blue + size_t(r) * W};
    const float* mid = pl.src + size_t(r) * W;
    for (; c + 4 <= end; c += 4) {
        __m128 sum[3] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
        for (int rr = 0; rr < rows; ++rr) {
            const float* row = pl.src + size_t(r0 + rr) * W + size_t(c) - 1;
            for (int d = 0; d < 3; ++d) {
                const __m128 v = _mm_loadu_ps(row + d);
                for (int k = 0; k < 3; ++k)
                    sum[k] = _mm_add_ps(sum[k], _mm_and_ps(take[rr][d][k], v));
            }
        }
        const __m128 here = _mm_loadu_ps(mid + c);
        for (int k = 0; k < 3; ++k) {
            const __m128 average = _mm_div_ps(sum[k], count[k]);
            _mm_storeu_ps(out[k] + c, _mm_or_ps(_mm_and_ps(mine[k], here), _mm_andnot_ps(mine[k], average)));
        }
    }
    return c;
}
#endif

// averagePixel for the pixels (r, c), c in [from, to). Between the first and the last column every
// 3 x 3 neighbourhood is whole and its colours follow the column parity, so they come from a
// small table; the sums are taken in averagePixel's order and come out the same.
void averageRow(const Planes& pl, int r, int from, int to)
{
    int c = from;
    for (; c < to && c < 1; ++c)
        averagePixel(pl, r, c);
    const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, pl.height - 1);
    int colour[3][2];
    for (int rr = r0; rr <= r1; ++rr) {
        for (int p = 0; p < 2; ++p)
            colour[rr - r0][p] = fc(pl.filters, rr, p) % 3;
    }
    const int own[2] = {fc(pl.filters, r, 0) % 3, fc(pl.filters, r, 1) % 3};
    const size_t W = size_t(pl.width);
    float* out[3] = {pl.red + size_t(r) * W, pl.green + size_t(r) * W, pl.blue + size_t(r) * W};
    const float* mid = pl.src + size_t(r) * W;
    const int interiorEnd = std::min(to, pl.width - 1);
    // The samples a neighbourhood counts of each colour, by the pixel's column parity.
    int n[2][3] = {};
    for (int p = 0; p < 2; ++p) {
        for (int rr = r0; rr <= r1; ++rr) {
            for (int dc = -1; dc <= 1; ++dc)
                ++n[p][colour[rr - r0][(p + dc) & 1]];
        }
    }
#ifdef DMX_DEMOSAIC_X86
    // Not for the few interior pixels of a left or right strip: its masks cost more than they save.
    if (interiorEnd - c >= 16) {
        for (; c < interiorEnd && (c & 1); ++c)
            averagePixel(pl, r, c);
        c = averageInteriorSse(pl, r, r1 - r0 + 1, colour, own, n, c, interiorEnd);
    }
#endif
    for (; c < interiorEnd; ++c) {
        // Each sample goes to its colour's sum and adds +0 to the others, which leaves them as
        // they are (a sum that starts at +0 never becomes -0).
        float sum0 = 0.f, sum1 = 0.f, sum2 = 0.f;
        for (int rr = r0; rr <= r1; ++rr) {
            const float* row = pl.src + size_t(rr) * W;
            const int* k = colour[rr - r0];
            for (int cc = c - 1; cc <= c + 1; ++cc) {
                const float v = row[cc];
                const int at = k[cc & 1];
                sum0 += at == 0 ? v : 0.f;
                sum1 += at == 1 ? v : 0.f;
                sum2 += at == 2 ? v : 0.f;
            }
        }
        const int mine = own[c & 1];
        const int* count = n[c & 1];
        const float sum[3] = {sum0, sum1, sum2};
        for (int k = 0; k < 3; ++k)
            out[k][c] = k == mine ? mid[c] : (count[k] ? sum[k] / float(count[k]) : 0.f);
    }
    for (; c < to; ++c)
        averagePixel(pl, r, c);
}

// a where the mask m is all ones, b where it is zero; bitwise, so the loops stay branch-free
// and run in vector registers.
inline float pick(uint32_t m, float a, float b)
{
    uint32_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    const uint32_t u = (ua & m) | (ub & ~m);
    float out;
    std::memcpy(&out, &u, sizeof out);
    return out;
}

inline float weight(float a, float b, float c)
{
    const float d = 4.f + a + b + c;
    return 16.f / (d * d);
}

// The gradient-weighted green of every sample of row r0, columns [left, left + n), into g;
// where raw[cc] is all ones (the green sites) the raw sample instead.
__attribute__((target_clones("avx2", "default")))
void interpolateGreenRow(const float* __restrict r0, int W, int left, int n, const uint32_t* __restrict raw,
                         float* __restrict g)
{
    const float* rU1 = r0 - W;
    const float* rU2 = rU1 - W;
    const float* rU3 = rU2 - W;
    const float* rD1 = r0 + W;
    const float* rD2 = rD1 + W;
    const float* rD3 = rD2 + W;
    for (int cc = 0; cc < n; ++cc) {
        const int j = left + cc;
        const float v = r0[j];
        const float wu = weight(std::fabs(v - rU2[j]), std::fabs(rD1[j] - rU1[j]), std::fabs(rU1[j] - rU3[j]));
        const float wd = weight(std::fabs(v - rD2[j]), std::fabs(rU1[j] - rD1[j]), std::fabs(rD1[j] - rD3[j]));
        const float wl = weight(std::fabs(v - r0[j - 2]), std::fabs(r0[j + 1] - r0[j - 1]), std::fabs(r0[j - 1] - r0[j - 3]));
        const float wr = weight(std::fabs(v - r0[j + 2]), std::fabs(r0[j - 1] - r0[j + 1]), std::fabs(r0[j + 1] - r0[j + 3]));
        const float mean = (wu * rU1[j] + wd * rD1[j] + wl * r0[j - 1] + wr * r0[j + 1]) / (wu + wd + wl + wr);
        g[cc] = pick(raw[cc], v, mean);
    }
}

// A raw row from column x0 - 3 apart into its two column parities: a1[q] = r[2q] (the parity
// of x0 + 1, from x0 - 3) and a0[q] = r[2q + 1] (the parity of x0, from x0 - 2).
__attribute__((target_clones("avx2", "default")))
void splitRow(const float* __restrict r, int n, float* __restrict a0, float* __restrict a1)
{
    for (int q = 0; q < n; ++q) {
        a1[q] = r[2 * q];
        a0[q] = r[2 * q + 1];
    }
}

// interpolateGreenRow for a row whose green sites are every other sample, the red or blue ones at
// x0 + E + 2p: the weights only there, from the rows split by column parity (pe the parity of
// those sites, offset so that pe[p + 1] is column x0 + E + 2p; po the other, po[p] at x0 + E + 2p - 3).
struct SplitRows {
    const float* u3;
    const float* u2;
    const float* u1;
    const float* c;
    const float* d1;
    const float* d2;
    const float* d3;
    const float* po;
};

template <int E>
__attribute__((always_inline)) inline void interpolateGreenSplitOf(const SplitRows& s, int pairs, float* __restrict g)
{
    const float* __restrict pU3 = s.u3;
    const float* __restrict pU2 = s.u2;
    const float* __restrict pU1 = s.u1;
    const float* __restrict pe = s.c;
    const float* __restrict pD1 = s.d1;
    const float* __restrict pD2 = s.d2;
    const float* __restrict pD3 = s.d3;
    const float* __restrict po = s.po;
    for (int p = 0; p < pairs; ++p) {
        const float v = pe[p + 1];
        const float u1 = pU1[p + 1];
        const float d1 = pD1[p + 1];
        const float wu = weight(std::fabs(v - pU2[p + 1]), std::fabs(d1 - u1), std::fabs(u1 - pU3[p + 1]));
        const float wd = weight(std::fabs(v - pD2[p + 1]), std::fabs(u1 - d1), std::fabs(d1 - pD3[p + 1]));
        const float wl = weight(std::fabs(v - pe[p]), std::fabs(po[p + 2] - po[p + 1]), std::fabs(po[p + 1] - po[p]));
        const float wr = weight(std::fabs(v - pe[p + 2]), std::fabs(po[p + 1] - po[p + 2]), std::fabs(po[p + 2] - po[p + 3]));
        g[2 * p + E] = (wu * u1 + wd * d1 + wl * po[p + 1] + wr * po[p + 2]) / (wu + wd + wl + wr);
        g[2 * p + 1 - E] = po[p + 2 - E];
    }
}

__attribute__((target_clones("avx2", "default")))
void interpolateGreenSplit(const SplitRows& s, int pairs, int e, float* __restrict g)
{
    if (e)
        interpolateGreenSplitOf<1>(s, pairs, g);
    else
        interpolateGreenSplitOf<0>(s, pairs, g);
}

// The red-or-blue step of one row (green g with its rows gu above and gd below) at every
// column cc in [1, n - 1) where take[cc] is all ones, the sample of keep elsewhere: the raw diagonal
// sum from the rows above and below (up, down, from the row's first column), held at clipPt.
inline float diagonalAt(const float* gu, const float* g, const float* gd, const float* up, const float* down,
                        const float* keep, const uint32_t* take, int cc, float clipPt)
{
    const float gs = gu[cc - 1] + gu[cc + 1] + gd[cc + 1] + gd[cc - 1];
    const float rs = up[cc - 1] + up[cc + 1] + down[cc + 1] + down[cc - 1];
    const float v = g[cc] - 0.25f * (gs - std::min(clipPt, rs));
    return pick(take[cc], v, keep[cc]);
}

__attribute__((target_clones("avx2", "default")))
void diagonalRow(const float* __restrict gu, const float* __restrict g, const float* __restrict gd,
                 const float* __restrict up, const float* __restrict down, const float* __restrict keep,
                 const uint32_t* __restrict take, int n, float clipPt, float* __restrict out)
{
    for (int cc = 1; cc < n - 1; ++cc)
        out[cc] = diagonalAt(gu, g, gd, up, down, keep, take, cc, clipPt);
}

// The green-site step's colour x (xu, xd the rows above and below) at column cc.
inline float greenSiteAt(const float* gu, const float* g, const float* gd, const float* xu, const float* x,
                         const float* xd, int cc)
{
    return g[cc] - 0.25f * ((gd[cc] - xd[cc]) + (gu[cc] - xu[cc]) + (g[cc - 1] - x[cc - 1]) + (g[cc + 1] - x[cc + 1]));
}

// The green-site step of one row for red r and blue b (ru, rd, bu, bd and gu, gd the rows
// above and below) at every column cc in [1, n - 1) where take[cc] is all ones, each colour's
// own sample elsewhere; both colours in one pass share the loads of green.
__attribute__((target_clones("avx2", "default")))
void greenSiteRow(const float* __restrict gu, const float* __restrict g, const float* __restrict gd,
                  const float* __restrict ru, const float* __restrict r, const float* __restrict rd,
                  const float* __restrict bu, const float* __restrict b, const float* __restrict bd,
                  const uint32_t* __restrict take, int n, float* __restrict outR, float* __restrict outB)
{
    for (int cc = 1; cc < n - 1; ++cc) {
        outR[cc] = pick(take[cc], greenSiteAt(gu, g, gd, ru, r, rd, cc), r[cc]);
        outB[cc] = pick(take[cc], greenSiteAt(gu, g, gd, bu, b, bd, cc), b[cc]);
    }
}

// The planes are far larger than the caches and are not read back here: streaming stores
// write them without first reading every line in.
#ifdef DMX_DEMOSAIC_X86
__attribute__((target("avx2"))) void streamRowAvx2(float* dst, const float* src, int n)
{
    int i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(dst + i) & 31u); ++i)
        dst[i] = src[i];
    for (; i + 8 <= n; i += 8)
        _mm256_stream_ps(dst + i, _mm256_loadu_ps(src + i));
    for (; i < n; ++i)
        dst[i] = src[i];
}

void streamRowSse(float* dst, const float* src, int n)
{
    int i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(dst + i) & 15u); ++i)
        dst[i] = src[i];
    for (; i + 4 <= n; i += 4)
        _mm_stream_ps(dst + i, _mm_loadu_ps(src + i));
    for (; i < n; ++i)
        dst[i] = src[i];
}
#endif

void streamRow(float* dst, const float* src, int n)
{
#ifdef DMX_DEMOSAIC_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        streamRowAvx2(dst, src, n);
    else
        streamRowSse(dst, src, n);
#else
    std::memcpy(dst, src, size_t(n) * sizeof(float));
#endif
}

#ifdef DMX_DEMOSAIC_X86
// The red-or-blue step streams the green plane and the green-site step the red one themselves, a
// vector at a time between their arithmetic, so those stores drain while the steps work instead
// of in copies of their own. The arithmetic is diagonalRow's and greenSiteRow's, in the same order.
#define DMX_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

DMX_AVX2_INLINE __m256 loadAt(const float* p, int cc)
{
    return _mm256_loadu_ps(p + cc);
}

DMX_AVX2_INLINE __m256 maskAt(const uint32_t* take, int cc)
{
    return _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(take + cc)));
}

DMX_AVX2_INLINE __m256 pickBy(__m256 m, __m256 a, __m256 b)
{
    return _mm256_or_ps(_mm256_and_ps(m, a), _mm256_andnot_ps(m, b));
}

struct DiagonalRow {
    const float* gu;
    const float* g;
    const float* gd;
    const float* up;
    const float* down;
    const float* keep;
    const uint32_t* take;
    float clipPt;

    float at(int cc) const { return diagonalAt(gu, g, gd, up, down, keep, take, cc, clipPt); }
    // take alternates column by column, so the vectors of a loop, a multiple of 8 columns
    // apart, all pick by the same m of it: held in a register, the mask rows stay out of the
    // caches.
    DMX_AVX2_INLINE __m256 vectorAt(int cc, __m256 m) const
    {
        const __m256 gs = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(loadAt(gu, cc - 1), loadAt(gu, cc + 1)), loadAt(gd, cc + 1)),
                                        loadAt(gd, cc - 1));
        const __m256 rs = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(loadAt(up, cc - 1), loadAt(up, cc + 1)), loadAt(down, cc + 1)),
                                        loadAt(down, cc - 1));
        // min_ps(a, b) is a < b ? a : b, as std::min(clipPt, rs) is.
        const __m256 held = _mm256_min_ps(rs, _mm256_set1_ps(clipPt));
        const __m256 v = _mm256_sub_ps(loadAt(g, cc), _mm256_mul_ps(_mm256_set1_ps(0.25f), _mm256_sub_ps(gs, held)));
        return pickBy(m, v, loadAt(keep, cc));
    }
};

// diagonalRow over [1, n - 1) into out, streaming g[2, 2 + len) to greenOut as it goes.
__attribute__((target("avx2"))) void diagonalRowStreaming(const DiagonalRow& rowIn, int n, float* out, float* greenOut,
                                                          int len)
{
    // A copy of our own: the stores could otherwise reach the caller's struct, and every step
    // would load its pointers again.
    const DiagonalRow row = rowIn;
    int cc = 1;
    out[cc] = row.at(cc);
    for (++cc; cc < 2 + len && (reinterpret_cast<uintptr_t>(greenOut + cc - 2) & 63u); ++cc) {
        out[cc] = row.at(cc);
        greenOut[cc - 2] = row.g[cc];
    }
    // Each vector is streamed one step late, after the next step's loads: the planes may lie at
    // the raw rows' offsets from 4 KB boundaries, and a load overlapping (by those address bits)
    // a streaming store not yet gone would wait for it. Each 64-byte line takes two stores
    // back to back, so the write-combining buffers go out whole.
    if (cc + 16 <= 2 + len) {
        const __m256 m = maskAt(row.take, cc);
        __m256 pendingA = loadAt(row.g, cc);
        __m256 pendingB = loadAt(row.g, cc + 8);
        _mm256_storeu_ps(out + cc, row.vectorAt(cc, m));
        _mm256_storeu_ps(out + cc + 8, row.vectorAt(cc + 8, m));
        for (cc += 16; cc + 16 <= 2 + len; cc += 16) {
            _mm256_storeu_ps(out + cc, row.vectorAt(cc, m));
            _mm256_storeu_ps(out + cc + 8, row.vectorAt(cc + 8, m));
            const __m256 nextA = loadAt(row.g, cc);
            const __m256 nextB = loadAt(row.g, cc + 8);
            _mm256_stream_ps(greenOut + cc - 18, pendingA);
            _mm256_stream_ps(greenOut + cc - 10, pendingB);
            pendingA = nextA;
            pendingB = nextB;
        }
        _mm256_stream_ps(greenOut + cc - 18, pendingA);
        _mm256_stream_ps(greenOut + cc - 10, pendingB);
    }
    for (; cc < n - 1; ++cc) {
        out[cc] = row.at(cc);
        if (cc < 2 + len)
            greenOut[cc - 2] = row.g[cc];
    }
}

struct GreenSiteRow {
    const float* gu;
    const float* g;
    const float* gd;
    const float* ru;
    const float* r;
    const float* rd;
    const float* bu;
    const float* b;
    const float* bd;
    const uint32_t* take;
    int len;

    DMX_AVX2_INLINE static __m256 colourVectorAt(const float* gu, const float* g, const float* gd, const float* xu,
                                                 const float* x, const float* xd, int cc)
    {
        const __m256 sum = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_sub_ps(loadAt(gd, cc), loadAt(xd, cc)), _mm256_sub_ps(loadAt(gu, cc), loadAt(xu, cc))),
                              _mm256_sub_ps(loadAt(g, cc - 1), loadAt(x, cc - 1))),
                _mm256_sub_ps(loadAt(g, cc + 1), loadAt(x, cc + 1)));
        return _mm256_sub_ps(loadAt(g, cc), _mm256_mul_ps(_mm256_set1_ps(0.25f), sum));
    }
    // m as in DiagonalRow::vectorAt.
    DMX_AVX2_INLINE __m256 redAt(int cc, __m256 m) const
    {
        return pickBy(m, colourVectorAt(gu, g, gd, ru, r, rd, cc), loadAt(r, cc));
    }
    DMX_AVX2_INLINE __m256 blueAt(int cc, __m256 m) const
    {
        return pickBy(m, colourVectorAt(gu, g, gd, bu, b, bd, cc), loadAt(b, cc));
    }
};

// greenSiteRow's red and blue of [2, 2 + len) streamed to outR and outB (rows aligned alike), the
// blue through the row `blue` and `lag` columns behind: two streams at nearly the same offset
// from a 4 KB boundary keep evicting each other's partly written lines.
__attribute__((target("avx2"))) void greenSiteRowStreaming(const GreenSiteRow& in, float* outR, float* outB, float* blue,
                                                           int lag)
{
    // As in diagonalRowStreaming, the pointers are kept where the stores cannot reach them.
    const GreenSiteRow s = in;
    const int end = 2 + s.len;
    const auto one = [&s, outR, outB](int cc) {
        outR[cc - 2] = pick(s.take[cc], greenSiteAt(s.gu, s.g, s.gd, s.ru, s.r, s.rd, cc), s.r[cc]);
        outB[cc - 2] = pick(s.take[cc], greenSiteAt(s.gu, s.g, s.gd, s.bu, s.b, s.bd, cc), s.b[cc]);
    };
    int cc = 2;
    for (; cc < end && (reinterpret_cast<uintptr_t>(outR + cc - 2) & 63u); ++cc)
        one(cc);
    const int first = cc;
    // Red is streamed one step late, after the next step's loads, as in diagonalRowStreaming;
    // each line of red and of blue by two stores back to back, as there.
    if (cc + 16 <= end) {
        const __m256 m = maskAt(s.take, cc);
        __m256 pendingA = s.redAt(cc, m);
        _mm256_storeu_ps(blue + cc, s.blueAt(cc, m));
        __m256 pendingB = s.redAt(cc + 8, m);
        _mm256_storeu_ps(blue + cc + 8, s.blueAt(cc + 8, m));
        for (cc += 16; cc + 16 <= end; cc += 16) {
            const __m256 nextA = s.redAt(cc, m);
            _mm256_storeu_ps(blue + cc, s.blueAt(cc, m));
            const __m256 nextB = s.redAt(cc + 8, m);
            _mm256_storeu_ps(blue + cc + 8, s.blueAt(cc + 8, m));
            _mm256_stream_ps(outR + cc - 18, pendingA);
            _mm256_stream_ps(outR + cc - 10, pendingB);
            pendingA = nextA;
            pendingB = nextB;
            if (cc - lag >= first) {
                _mm256_stream_ps(outB + cc - lag - 2, loadAt(blue, cc - lag));
                _mm256_stream_ps(outB + cc - lag + 6, loadAt(blue, cc - lag + 8));
            }
        }
        _mm256_stream_ps(outR + cc - 18, pendingA);
        _mm256_stream_ps(outR + cc - 10, pendingB);
        for (int at = std::max(first, cc - lag); at < cc; at += 8)
            _mm256_stream_ps(outB + at - 2, loadAt(blue, at));
    }
    for (; cc < end; ++cc)
        one(cc);
}

// The blue lag for greenSiteRowStreaming: columns (a multiple of 16) that put the two streams at
// least 256 bytes apart from 4 KB boundaries.
int blueLag(const float* red, const float* blue)
{
    const uintptr_t apart = (reinterpret_cast<uintptr_t>(blue) - reinterpret_cast<uintptr_t>(red)) & 4095u;
    const auto clear = [apart](int lag) {
        const uintptr_t d = (apart - uintptr_t(lag) * sizeof(float)) & 4095u;
        return d >= 256 && d <= 4096 - 256;
    };
    return clear(64) ? 64 : 512;
}
#undef DMX_AVX2_INLINE
#endif

// Streaming stores are weakly ordered: they must reach memory before the band reports done.
void streamFence()
{
#ifdef DMX_DEMOSAIC_X86
    _mm_sfence();
#endif
}

} // namespace

namespace {

// The left and right strips of rows [from, to).
void preprocessRows(const Planes& pl, int bord, int from, int to)
{
    // Each row's strips lie in lines and pages of their own: asking for them a few rows ahead
    // keeps the band from waiting on memory at every row.
    constexpr int kAhead = 8;
    const size_t W = size_t(pl.width);
    const size_t right = size_t(std::max(pl.width - bord - 1, 0));
    for (int r = from; r < to; ++r) {
        if (r + kAhead + 1 < pl.height) {
            const size_t ahead = size_t(r + kAhead) * W;
            for (size_t at : {ahead, ahead + right}) {
                __builtin_prefetch(pl.src + at + W);
                __builtin_prefetch(pl.red + at, 1);
                __builtin_prefetch(pl.green + at, 1);
                __builtin_prefetch(pl.blue + at, 1);
            }
        }
        averageRow(pl, r, 0, std::min(bord, pl.width));
        averageRow(pl, r, std::max(pl.width - bord, 0), pl.width);
    }
}

} // namespace

namespace RawKernels {

int fastDemosaicTileRows(int height, int bord, int* index, int capacity)
{
    int count = 0;
    for (int top = bord - 2; top < height - bord + 2; top += kTileStep) {
        if (count < capacity && index)
            index[count] = top;
        ++count;
    }
    return count;
}

void fastDemosaicPreprocess(const QVariantMap& band, QMutex*)
{
    const Planes pl = planes(band);
    preprocessRows(pl, integer(band, "bord"), integer(band, "startN"), integer(band, "endN"));
}

void fastDemosaicPreprocessTake(const QVariantMap& band, int first, int end, std::atomic<int>& taken, int bands)
{
    const Planes pl = planes(band);
    const int bord = integer(band, "bord");
    // A row costs little: short runs keep the bands finishing together at little cost.
    constexpr int kShortestRun = 32;
    ThreadUtil::takeRuns(taken, end - first, bands, kShortestRun,
             [&](int at, int n) { preprocessRows(pl, bord, first + at, first + at + n); });
}

void fillDemosaicBorderRows(const QVariantMap& parameters)
{
    const Planes pl = planes(parameters);
    const int bord = integer(parameters, "bord");
    // Every sample is worked out on its own, so the columns are shared out over the threads.
    ThreadUtil::runBands(pl.width, [&pl, bord](int first, int last) {
        for (int r = 0; r < pl.height; ++r) {
            if (r >= bord && r < pl.height - bord)
                continue;
            averageRow(pl, r, first, last);
        }
    });
}

} // namespace RawKernels

namespace {

// Rows of green (four), of red and blue after the red-or-blue step (four each) and finished
// (two each), and raw rows split by column parity; one block per band, reused for every run of
// rows. Nothing is read before it is written, so the block is not cleared.
constexpr int kSplit = 8;
constexpr int kRows = kRing + 2 * kRing + 2 * 2 + kSplit;

struct RowBlock {
    void* block = std::malloc(size_t(kRows) * size_t(kStripStride) * sizeof(float) + 63);
    ~RowBlock() { std::free(block); }
    float* base() const { return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(block) + 63) & ~uintptr_t(63)); }
};

// Column masks over a strip: none, every sample, and every other one from the first or the
// second.
struct Masks {
    uint32_t none[kStripStride], all[kStripStride], alternate[kStripStride + 1];
    Masks()
    {
        for (int q = 0; q < kStripStride; ++q) {
            none[q] = 0;
            all[q] = ~0u;
        }
        for (int q = 0; q <= kStripStride; ++q)
            alternate[q] = (q & 1) ? 0u : ~0u;
    }
};

const Masks& masks()
{
    static const Masks m;
    return m;
}

bool rowsIndependent(unsigned filters);

// Whether the red-or-blue and green-site steps stream planes themselves: with AVX2, for planes
// whose rows share their alignment (the pipeline's and whole tables'; others keep the copies), and
// when the green-site step can take the row above as the red-or-blue step left it (the columns it
// reads there are not that row's green sites).
bool streamsInSteps(const Planes& pl)
{
#ifdef DMX_DEMOSAIC_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const auto offset = [](const float* p) { return reinterpret_cast<uintptr_t>(p) & 31u; };
    return avx2 && offset(pl.red) == offset(pl.green) && offset(pl.red) == offset(pl.blue) && rowsIndependent(pl.filters);
#else
    (void)pl;
    return false;
#endif
}

// Rows [kBegin, kEnd) streamed down every strip: the green of row k, both colours of row k - 1
// at the red and blue sites, then row k - 2 finished at its green sites and written out when it
// is at least outBegin. The row above the first one finished is taken as the red-or-blue step
// left it, as a tile's first row is; every later one as finished.
void demosaicRows(const Planes& pl, int bord, float clipPt, const RowBlock& block, int kBegin, int kEnd,
                  int outBegin)
{
    const int W = pl.width;
    const float* R = pl.src;
    const int firstCol = bord;
    const int lastCol = W - bord;
    float* const base = block.base();
    const auto rowAt = [base](int slot) { return base + size_t(slot) * size_t(kStripStride); };
    const auto green = [&](int row) { return rowAt(row & (kRing - 1)); };
    const auto stepped = [&](int plane, int row) { return rowAt(kRing + plane * kRing + (row & (kRing - 1))); };
    const auto finished = [&](int plane, int row) { return rowAt(3 * kRing + plane * 2 + (row & 1)); };
    // The samples of a row before the green-site step: the red-or-blue step's row for the colour
    // it worked out, the raw row for the other.
    const float* beforeGreenSite[2][kRing] = {};
    // Raw rows k - 3 .. k + 3 split by column parity (the x0 parity from x0 - 2 in the first
    // half of a slot, the other from x0 - 3 in the second).
    constexpr int kHalf = kStripStride / 2;
    const auto split = [&](int row, int parity) { return rowAt(3 * kRing + 4 + (row & (kSplit - 1))) + parity * kHalf; };
    const Masks& mask = masks();
    // The mask of the columns q (counted from x0) with x0 + q of the parity of `at`.
    const auto parityOf = [&mask](int x0, int at) { return mask.alternate + ((x0 - at) & 1); };

    const bool streaming = streamsInSteps(pl);
#ifdef DMX_DEMOSAIC_X86
    const int lag = streaming ? blueLag(pl.red, pl.blue) : 0;
#endif

    // The tiles' columns all start at this parity; the red-or-blue and green-site steps pick
    // their columns by it.
    const int left0 = bord - 2;
    for (int c0 = firstCol; c0 < lastCol; c0 += kStrip) {
        const int c1 = std::min(c0 + kStrip, lastCol);
        const int x0 = c0 - 2;
        const int m = c1 - c0 + 4;
        // Every sample is read from and written to memory once.
        for (int k = kBegin; k < kEnd; ++k) {
            const float* rk = R + size_t(k) * size_t(W);
            const bool even = fc(pl.filters, k, x0) == 1;
            const bool odd = fc(pl.filters, k, x0 + 1) == 1;
            for (int r = k == kBegin ? k - 3 : k + 3; r <= k + 3; ++r)
                splitRow(R + size_t(r) * size_t(W) + x0 - 3, m / 2 + 3, split(r, 0), split(r, 1));
            if (even != odd) {
                // A Bayer row: the weights only at its red or blue sites, from contiguous
                // runs of one column parity.
                const int e = even ? 1 : 0;
                const auto same = [&](int r) { return e ? split(r, 1) + 1 : split(r, 0); };
                const SplitRows rows{same(k - 3), same(k - 2), same(k - 1), same(k), same(k + 1), same(k + 2), same(k + 3),
                                     split(k, e ? 0 : 1)};
                interpolateGreenSplit(rows, m / 2, e, green(k));
                // An odd last sample lies at an even column from x0.
                if (m & 1)
                    interpolateGreenRow(rk, W, x0 + m - 1, 1, even ? mask.all : mask.none, green(k) + m - 1);
            } else {
                interpolateGreenRow(rk, W, x0, m, even ? mask.all : mask.none, green(k));
            }

            const int d = k - 1;
            if (d >= kBegin + 1) {
                // Blue at red sites and red at blue sites from the diagonal colour differences.
                const float* rd = R + size_t(d) * size_t(W) + x0;
                const int at = left0 + (fc(pl.filters, d, 0) & 1) + 1;
                const int plane = fc(pl.filters, d, at) == 0 ? 1 : 0;
                float* x = stepped(plane, d);
#ifdef DMX_DEMOSAIC_X86
                if (streaming && d >= std::max(kBegin + 2, outBegin) && d < kEnd - 2) {
                    const DiagonalRow row{green(d - 1), green(d), green(d + 1), rd - W, rd + W, rd, parityOf(x0, at), clipPt};
                    diagonalRowStreaming(row, m, x, pl.green + size_t(d) * size_t(W) + size_t(c0), c1 - c0);
                } else
#endif
                    diagonalRow(green(d - 1), green(d), green(d + 1), rd - W, rd + W, rd, parityOf(x0, at), m, clipPt, x);
                beforeGreenSite[plane][d & (kRing - 1)] = x;
                beforeGreenSite[1 - plane][d & (kRing - 1)] = rd;
            }

            const int i = k - 2;
            if (i >= kBegin + 2 && i >= outBegin) {
                // Red and blue at green sites from the differences of the four neighbours.
                const int at = left0 + (fc(pl.filters, i, 0) & 1) + 2;
                const size_t out = size_t(i) * size_t(W) + size_t(c0);
                const float* above[2];
                for (int plane = 0; plane < 2; ++plane)
                    above[plane] = i == outBegin || streaming ? beforeGreenSite[plane][(i - 1) & (kRing - 1)]
                                                              : finished(plane, i - 1);
                const float* const* row = beforeGreenSite[0];
                const float* const* rowB = beforeGreenSite[1];
#ifdef DMX_DEMOSAIC_X86
                if (streaming) {
                    const GreenSiteRow site{green(i - 1), green(i), green(i + 1), above[0], row[i & (kRing - 1)],
                                            row[(i + 1) & (kRing - 1)], above[1], rowB[i & (kRing - 1)],
                                            rowB[(i + 1) & (kRing - 1)], parityOf(x0, at), c1 - c0};
                    greenSiteRowStreaming(site, pl.red + out, pl.blue + out, finished(1, i), lag);
                } else
#endif
                {
                    greenSiteRow(green(i - 1), green(i), green(i + 1), above[0], row[i & (kRing - 1)],
                                 row[(i + 1) & (kRing - 1)], above[1], rowB[i & (kRing - 1)],
                                 rowB[(i + 1) & (kRing - 1)], parityOf(x0, at), m, finished(0, i), finished(1, i));
                    streamRow(pl.red + out, finished(0, i) + 2, c1 - c0);
                    streamRow(pl.blue + out, finished(1, i) + 2, c1 - c0);
                    streamRow(pl.green + out, green(i) + 2, c1 - c0);
                }
            }
        }
    }
}

// The green-site step reads the row above only at columns that are not green sites of that
// row when the green sites change column parity from every row to the next, as in every Bayer
// pattern; then a row's result does not depend on where its tile begins.
bool rowsIndependent(unsigned filters)
{
    for (int r = 0; r < 8; ++r) {
        if ((fc(filters, r, 0) & 1) == (fc(filters, r + 1, 0) & 1))
            return false;
    }
    return true;
}

// The rows [first, end) that the tile rows [firstTile, endTile) write, when they can be worked
// in any runs: a Bayer pattern and tile rows following one another 220 apart.
bool sharedRows(const QVariantMap& band, int firstTile, int endTile, int& first, int& end)
{
    const int count = integer(band, "count");
    const int* index = pointer<const int>(band, "index");
    const int height = integer(band, "height");
    const int bord = integer(band, "bord");
    if (!rowsIndependent(unsigned(integer(band, "filters"))))
        return false;
    const int limitRow = height - bord + 2;
    const int last = std::min(endTile, count);
    first = end = 0;
    for (int t = firstTile; t < last; ++t) {
        if (t > firstTile && index[t] != index[t - 1] + kTileStep)
            return false;
        const int top = index[t];
        const int bottom = std::min(top + kTile, limitRow);
        if (t == firstTile)
            first = end = top + 2;
        if (bottom - top >= 5)
            end = std::max(end, bottom - 2);
    }
    return true;
}

// Each tile row of this band's own ("startN" to "endN"), from its top.
void demosaicOwnTileRows(const QVariantMap& band, const Planes& pl, int bord, float clipPt, const RowBlock& block)
{
    const int count = integer(band, "count");
    const int* index = pointer<const int>(band, "index");
    const int limitRow = pl.height - bord + 2;
    for (int t = integer(band, "startN"); t < std::min(integer(band, "endN"), count); ++t) {
        const int top = index[t];
        const int bottom = std::min(top + kTile, limitRow);
        if (bottom - top >= 5)
            demosaicRows(pl, bord, clipPt, block, top, bottom, top + 2);
    }
}

bool demosaicUsable(const QVariantMap& band, const Planes& pl, int bord)
{
    return pointer<const int>(band, "index") && pl.width - bord > bord;
}

} // namespace

namespace RawKernels {

void fastDemosaic(const QVariantMap& band, QMutex*)
{
    fastDemosaicShare(band, integer(band, "startN"), integer(band, "endN"), 0, 1);
}

void fastDemosaicShare(const QVariantMap& band, int firstTile, int endTile, int share, int shares)
{
    const Planes pl = planes(band);
    const int bord = integer(band, "bord");
    const float clipPt = real(band, "clip_pt");
    if (!demosaicUsable(band, pl, bord))
        return;
    int outFirst = 0, outEnd = 0;
    const bool byRows = shares > 0 && share >= 0 && share < shares && sharedRows(band, firstTile, endTile, outFirst, outEnd);

    RowBlock block;
    if (!block.block)
        return;
    if (byRows) {
        // Every band takes an even share of those rows, whatever tile row they lie in, so
        // bands finish together however few tile rows there are.
        const int rows = outEnd - outFirst;
        const int s = outFirst + int(qint64(rows) * share / shares);
        const int e = outFirst + int(qint64(rows) * (share + 1) / shares);
        if (e > s)
            demosaicRows(pl, bord, clipPt, block, s - 2, e + 2, s);
    } else {
        demosaicOwnTileRows(band, pl, bord, clipPt, block);
    }
    streamFence();
}

void fastDemosaicTake(const QVariantMap& band, int firstTile, int endTile, std::atomic<int>& taken, int bands)
{
    const Planes pl = planes(band);
    const int bord = integer(band, "bord");
    const float clipPt = real(band, "clip_pt");
    if (!demosaicUsable(band, pl, bord))
        return;
    int outFirst = 0, outEnd = 0;
    const bool byRows = sharedRows(band, firstTile, endTile, outFirst, outEnd);

    RowBlock block;
    if (!block.block) {
        // Leave the rows to the bands that have their block.
        return;
    }
    if (!byRows) {
        demosaicOwnTileRows(band, pl, bord, clipPt, block);
        streamFence();
        return;
    }
    // A run starts four rows early to fill its rows in flight, so runs are not made shorter
    // than this; the last ones are about this long, which is how late the bands can finish
    // apart.
    constexpr int kShortestRun = 16;
    ThreadUtil::takeRuns(taken, outEnd - outFirst, bands, kShortestRun, [&](int at, int n) {
        const int s = outFirst + at;
        demosaicRows(pl, bord, clipPt, block, s - 2, s + n + 2, s);
    });
    streamFence();
}

void noDemosaic(const QVariantMap& band, QMutex*)
{
    const Planes pl = planes(band);
    const bool bw = flag(band, "bw");
    const bool xt = flag(band, "isfujixtrans");
    int table[6][6] = {};
    if (xt && !bw) {
        const int* xtrans = pointer<const int>(band, "xtrans");
        std::copy(xtrans, xtrans + 36, &table[0][0]);
    }
    const int end = integer(band, "endN");
    for (int r = integer(band, "startN"); r < end; ++r) {
        for (int c = 0; c < pl.width; ++c) {
            const size_t at = size_t(r) * size_t(pl.width) + size_t(c);
            const float v = pl.src[at];
            if (bw) {
                pl.red[at] = pl.green[at] = pl.blue[at] = v;
                continue;
            }
            const int colour = xt ? table[r % 6][c % 6] : fc(pl.filters, r, c);
            pl.red[at] = colour == 0 ? v : 0.f;
            pl.green[at] = colour == 1 ? v : 0.f;
            pl.blue[at] = colour == 2 ? v : 0.f;
        }
    }
}

} // namespace RawKernels
