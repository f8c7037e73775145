/*
 * Reads pictures of packed 32-bit pixels at fractional positions by nearest, bilinear, bicubic or
 * Lanczos weighting. Samplers with a border mode send taps that may lie outside through foldIndex,
 * which yields a pixel index or calls for the fill colour. The bicubic sum exists as scalar, SSE2
 * and AVX2 code that has to change together, because sampleBicubicPoints picks a route at run
 * time. The Lanczos functions take no border mode: they mirror the coordinate first and read
 * weights from one table, built on first use and shared by the whole process.
 */
#include "ImageSamplers.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_SAMPLERS_AVX2 1
#endif

namespace {

// Folds an index into 0..n-1 by the border mode; false when the fill colour applies.
bool foldIndex(int& i, int n, int mode)
{
    // n must be at least 1, since the modes below divide by it or clamp to n - 1. Indices inside
    // pass unchanged in every mode.
    if (i >= 0 && i < n)
        return true;
    switch (mode) {
    case 0:
        // i stays out of range here, so a caller must check the result before it indexes pixels.
        return false;
    case 2:
        // The remainder keeps the sign of i, hence the added n: with n = 5, index -1 stays -1 and
        // then becomes 4.
        i %= n;
        if (i < 0)
            i += n;
        return true;
    case 3:
        // One reflection reaches most indices just outside; it is what the general fold gives.
        if (i >= -n && i < 2 * n) {
            // The edge pixel repeats: with n = 5, index -1 becomes 0 and index 5 becomes 10 - 1 -
            // 5 = 4.
            i = i < 0 ? -i - 1 : 2 * n - 1 - i;
            return true;
        }
        [[fallthrough]];
    case 4: {
        // For a single pixel mode 4 would have a period of 0, and the remainder below would divide
        // by zero.
        if (n == 1) {
            i = 0;
            return true;
        }
        const int edge = mode == 3 ? 1 : 0;
        // One sweep forth and back takes 2n steps with the edge repeated and 2n - 2 without. For n
        // = 5 in mode 4 the period is 8: index 5 gives 8 - 1 - 5 + 1 = 3, and index -1 gives m = 7
        // and then 1.
        const int period = 2 * n - 2 + 2 * edge;
        int m = i % period;
        if (m < 0)
            m += period;
        i = m < n ? m : period - 1 - m + (1 - edge);
        i = std::clamp(i, 0, n - 1);
        return true;
    }
    default:
        i = std::clamp(i, 0, n - 1);
        return true;
    }
}

quint32 fetch(const quint32* pixels, int width, int height, int x, int y, int mode, quint32 fill)
{
    if (!foldIndex(x, width, mode) || !foldIndex(y, height, mode))
        return fill;
    return pixels[qsizetype(y) * width + x];
}

int channel(quint32 p, int shift)
{
    return int((p >> shift) & 0xff);
}

// Cubic convolution weight of a tap at distance t, with the parameter -0.75. The four weights of a
// point sum to 1: halfway between pixels they are -0.09375, 0.59375, 0.59375 and -0.09375. The
// negative outer ones let a sum leave 0..255, so callers clamp it.
float keys(float t)
{
    t = std::fabs(t);
    if (t < 1)
        return 1.25f * t * t * t - 2.25f * t * t + 1;
    if (t < 2)
        return -0.75f * t * t * t + 3.75f * t * t - 6 * t + 3;
    return 0;
}

// Holds sinc(t) * sinc(t / 2) for t from -2 to 2 in steps of 1/256. Entry 512 is t = 0; entry 640
// is t = 0.5, about 0.573.
struct LanczosTable {
    float w[1025];
    LanczosTable()
    {
        for (int i = 0; i <= 1024; ++i) {
            const double t = (i - 512) / 256.0;
            // sin(a) / a is 0 / 0 at the centre, so its limit is stored directly.
            if (i == 512) {
                w[i] = 1;
                continue;
            }
            const double a = M_PI * t;
            w[i] = float((std::sin(a) / a) * (std::sin(a / 2) / (a / 2)));
        }
    }
};

const LanczosTable& lanczosTable()
{
    static const LanczosTable table;
    return table;
}

// Truncates the distance to a 1/256 step and reads the table without interpolating; distances past
// the table weigh 0.
float lanczosWeight(float t)
{
    const int i = int(t * 256 + 512);
    if (i < 0 || i > 1024)
        return 0;
    return lanczosTable().w[i];
}

// The mirrored base position of the 3-tap window on one axis.
float mirrorCoordinate(float v, int size)
{
    // Reflects about 1 so that the left tap, b - 1, does not fall below 0: 0.25 becomes 1.75,
    // whose window is 0..2.
    if (v < 1)
        v = 2 - v;
    const int b = int(v);
    // Reflects near the far edge. With size = 10, 8.25 has b = 8 and base = 7, giving 7 + 1 - 0.25
    // = 7.75; the whole number 8 gives 7.
    if (b + 2 >= size) {
        const float frac = v - b;
        const int base = 2 * size - b - 5;
        v = frac == 0 ? float(base) : base + 1 - frac;
    }
    return v;
}

// The 4x4 taps around (x0, y0), folded by the border mode one axis at a time, fill where a
// tap falls outside. Inlined into both bicubic border paths.
inline __attribute__((always_inline)) void foldedTaps(const quint32* pixels, int width, int height, int x0, int y0,
                                                      int borderMode, quint32 fill, quint32* taps)
{
    // Four folds per axis serve all sixteen taps. Where a flag is false the index may still be out
    // of range, so both flags are tested before pixels is read.
    int columns[4], rows[4];
    bool columnIn[4], rowIn[4];
    for (int i = 0; i < 4; ++i) {
        columns[i] = x0 - 1 + i;
        columnIn[i] = foldIndex(columns[i], width, borderMode);
        rows[i] = y0 - 1 + i;
        rowIn[i] = foldIndex(rows[i], height, borderMode);
    }
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            taps[4 * j + i] = columnIn[i] && rowIn[j] ? pixels[qsizetype(rows[j]) * width + columns[i]] : fill;
}

#if defined(__SSE2__)
// The Keys weights of four taps at once, in the scalar form's order of operations.
inline __m128 keys4(__m128 t)
{
    const __m128 a = _mm_andnot_ps(_mm_set1_ps(-0.0f), t);
    const __m128 near = _mm_add_ps(
            _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(1.25f), a), a), a),
                       _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(2.25f), a), a)),
            _mm_set1_ps(1.0f));
    const __m128 far = _mm_add_ps(
            _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-0.75f), a), a), a),
                                  _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(3.75f), a), a)),
                       _mm_mul_ps(_mm_set1_ps(6.0f), a)),
            _mm_set1_ps(3.0f));
    // Both polynomials are computed for every lane and the masks keep one: near below 1, far from
    // 1 to below 2. From 2 on neither mask is set, which leaves 0.
    const __m128 isNear = _mm_cmplt_ps(a, _mm_set1_ps(1.0f));
    const __m128 isFar = _mm_andnot_ps(isNear, _mm_cmplt_ps(a, _mm_set1_ps(2.0f)));
    return _mm_or_ps(_mm_and_ps(isNear, near), _mm_and_ps(isFar, far));
}

template <int I>
inline __m128 lane(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I, I, I, I));
}

// The bicubic sum of the 4 x 4 taps whose top-left one is at line, rows stride apart, for the
// point (x, y) with x0 = floor(x), y0 = floor(y): the weights and sums of the scalar form in
// the same order, four channels at a time.
inline quint32 bicubicTaps(const quint32* line, qsizetype stride, float x, float y, int x0, int y0)
{
    const __m128 wx = keys4(_mm_sub_ps(_mm_set1_ps(x), _mm_cvtepi32_ps(_mm_setr_epi32(x0 - 1, x0, x0 + 1, x0 + 2))));
    const __m128 wy = keys4(_mm_sub_ps(_mm_set1_ps(y), _mm_cvtepi32_ps(_mm_setr_epi32(y0 - 1, y0, y0 + 1, y0 + 2))));
    const __m128 w0 = lane<0>(wx), w1 = lane<1>(wx), w2 = lane<2>(wx), w3 = lane<3>(wx);
    const __m128i zero = _mm_setzero_si128();
    auto row = [&](const quint32* p) {
        const __m128i taps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Interleaving with zero widens the bytes to 16 and then 32 bits. lo holds the first two
        // pixels and hi the last two, and each pixel ends up as one register of four channels.
        const __m128i lo = _mm_unpacklo_epi8(taps, zero), hi = _mm_unpackhi_epi8(taps, zero);
        __m128 r = _mm_mul_ps(w0, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
        r = _mm_add_ps(r, _mm_mul_ps(w1, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero))));
        r = _mm_add_ps(r, _mm_mul_ps(w2, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero))));
        return _mm_add_ps(r, _mm_mul_ps(w3, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))));
    };
    __m128 acc = _mm_mul_ps(lane<0>(wy), row(line));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<1>(wy), row(line + stride)));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<2>(wy), row(line + 2 * stride)));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<3>(wy), row(line + 3 * stride)));
    // Negative weights can push the sum past either end, so it is limited first; adding 0.5 then
    // makes the truncation round, as in 254.6 to 255.
    acc = _mm_min_ps(_mm_max_ps(acc, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(acc, _mm_set1_ps(0.5f)));
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, zero), zero)));
}

// A point whose sixteen taps all lie inside (1 <= x < width - 2, likewise y).
inline quint32 bicubicInside(const quint32* pixels, int width, float x, float y)
{
    // Truncation equals floor because both coordinates are at least 1. x < width - 2 keeps the
    // last tap, x0 + 2, at width - 1 or below.
    const int x0 = int(x), y0 = int(y);
    return bicubicTaps(pixels + qsizetype(y0 - 1) * width + (x0 - 1), width, x, y, x0, y0);
}
#endif

#if defined(DMX_SAMPLERS_AVX2)
// bicubicInside with two rows to a register: every lane sees the same operations in the same
// order, so the sums are the same to the bit.
__attribute__((target("avx2"))) inline __m256 keys8(__m256 t)
{
    const __m256 a = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), t);
    const __m256 near = _mm256_add_ps(
            _mm256_sub_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(1.25f), a), a), a),
                          _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.25f), a), a)),
            _mm256_set1_ps(1.0f));
    const __m256 far = _mm256_add_ps(
            _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(-0.75f), a), a), a),
                                        _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(3.75f), a), a)),
                          _mm256_mul_ps(_mm256_set1_ps(6.0f), a)),
            _mm256_set1_ps(3.0f));
    const __m256 isNear = _mm256_cmp_ps(a, _mm256_set1_ps(1.0f), _CMP_LT_OQ);
    const __m256 isFar = _mm256_andnot_ps(isNear, _mm256_cmp_ps(a, _mm256_set1_ps(2.0f), _CMP_LT_OQ));
    return _mm256_or_ps(_mm256_and_ps(isNear, near), _mm256_and_ps(isFar, far));
}

// Rows p and p + width weighed across, one in each half.
__attribute__((target("avx2"))) inline __m256 twoRowsAvx2(const quint32* p, qsizetype width, __m256 w0, __m256 w1,
                                                          __m256 w2, __m256 w3)
{
    const __m256i zero = _mm256_setzero_si256();
    // Unpacking works inside each 128-bit half, so the two rows stay apart and each half of the
    // result is one row's four channel sums.
    const __m256i taps =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + width)), 1);
    const __m256i lo = _mm256_unpacklo_epi8(taps, zero), hi = _mm256_unpackhi_epi8(taps, zero);
    __m256 r = _mm256_mul_ps(w0, _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(lo, zero)));
    r = _mm256_add_ps(r, _mm256_mul_ps(w1, _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(lo, zero))));
    r = _mm256_add_ps(r, _mm256_mul_ps(w2, _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(hi, zero))));
    return _mm256_add_ps(r, _mm256_mul_ps(w3, _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(hi, zero))));
}

// The 4 x 4 taps from line, rows stride apart, for (x, y) with x0 = floor(x), y0 = floor(y).
__attribute__((target("avx2"))) inline quint32 bicubicTapsAvx2(const quint32* line, qsizetype stride, float x,
                                                               float y, int x0, int y0)
{
    // Lanes 0..3 the column weights, 4..7 the row weights.
    const __m256 w = keys8(_mm256_sub_ps(
            _mm256_setr_ps(x, x, x, x, y, y, y, y),
            _mm256_cvtepi32_ps(_mm256_setr_epi32(x0 - 1, x0, x0 + 1, x0 + 2, y0 - 1, y0, y0 + 1, y0 + 2))));
    // Copies the column weights into both halves, since each half weighs a row of its own. The row
    // weights are taken from the upper half of w further down.
    const __m256 wx = _mm256_permute2f128_ps(w, w, 0x00);
    const __m256 w0 = _mm256_permute_ps(wx, 0x00), w1 = _mm256_permute_ps(wx, 0x55),
                 w2 = _mm256_permute_ps(wx, 0xaa), w3 = _mm256_permute_ps(wx, 0xff);
    const __m256 top = twoRowsAvx2(line, stride, w0, w1, w2, w3);
    const __m256 bottom = twoRowsAvx2(line + 2 * stride, stride, w0, w1, w2, w3);
    const __m128 wy = _mm256_extractf128_ps(w, 1);
    __m128 acc = _mm_mul_ps(lane<0>(wy), _mm256_castps256_ps128(top));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<1>(wy), _mm256_extractf128_ps(top, 1)));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<2>(wy), _mm256_castps256_ps128(bottom)));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<3>(wy), _mm256_extractf128_ps(bottom, 1)));
    acc = _mm_min_ps(_mm_max_ps(acc, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(acc, _mm_set1_ps(0.5f)));
    const __m128i z = _mm_setzero_si128();
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, z), z)));
}

__attribute__((target("avx2"))) inline quint32 bicubicInsideAvx2(const quint32* pixels, int width, float x, float y)
{
    const int x0 = int(x), y0 = int(y);
    return bicubicTapsAvx2(pixels + qsizetype(y0 - 1) * width + (x0 - 1), width, x, y, x0, y0);
}

// A point with taps outside: folded by the border mode one axis at a time, as sampleBicubic does.
__attribute__((target("avx2"))) quint32 bicubicFoldedAvx2(const quint32* pixels, int width, int height, float x,
                                                          float y, int borderMode, quint32 fill)
{
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    alignas(16) quint32 taps[16];
    foldedTaps(pixels, width, height, x0, y0, borderMode, fill, taps);
    // The copied block is 4 pixels wide, hence the stride of 4, while x, y, x0 and y0 still give
    // the weights of the real position.
    return bicubicTapsAvx2(taps, 4, x, y, x0, y0);
}

// Reads directly when all sixteen taps lie inside and goes through a folded copy otherwise;
// results keep the order of the points. It may be entered only after hasAvx2 has returned true,
// because a processor without AVX2 cannot execute its instructions.
__attribute__((target("avx2"))) void bicubicPointsAvx2(const quint32* pixels, int width, int height, const float* xs,
                                                       const float* ys, int count, int borderMode, quint32 fill,
                                                       quint32* out)
{
    constexpr int kAhead = 16;
    for (int i = 0; i < count; ++i) {
        // The taps of a point a little ahead are asked for now: scattered points miss the cache.
        if (i + kAhead < count) {
            const float ax = xs[i + kAhead], ay = ys[i + kAhead];
            if (ax >= 1 && ay >= 1 && ax < float(width - 2) && ay < float(height - 2)) {
                const quint32* line = pixels + qsizetype(int(ay) - 1) * width + (int(ax) - 1);
                for (int j = 0; j < 4; ++j)
                    _mm_prefetch(reinterpret_cast<const char*>(line + j * qsizetype(width)), _MM_HINT_T0);
            }
        }
        const float x = xs[i], y = ys[i];
        if (x >= 1 && y >= 1 && x < float(width - 2) && y < float(height - 2))
            out[i] = bicubicInsideAvx2(pixels, width, x, y);
        else
            out[i] = bicubicFoldedAvx2(pixels, width, height, x, y, borderMode, fill);
    }
}

// The processor is asked once and the answer kept, so one build runs on machines with and without
// AVX2.
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

// Halves round away from zero: 2.5 reads pixel 3, and -0.5 gives index -1, which is left to the
// border mode.
quint32 sampleNearest(const quint32* pixels, int width, int height, float x, float y, int borderMode, quint32 fill)
{
    const int ix = int(std::lround(x));
    const int iy = int(std::lround(y));
    return fetch(pixels, width, height, ix, iy, borderMode, fill);
}

quint32 sampleBilinear(const quint32* pixels, int width, int height, float x, float y, int borderMode, quint32 fill)
{
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float fx = x - x0;
    const float fy = y - y0;
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height) {
        // Weights are in 1/256 steps, so the products below carry 16 fraction bits. Between 100
        // and 200 at fx = 0.5, top is 100 * 128 + 200 * 128 = 38400, and with fy = 0 the result is
        // 38400 * 256 >> 16 = 150. The largest sum, 255 * 65536, still fits an int.
        const int wx = int(fx * 256);
        const int wy = int(fy * 256);
        const quint32* row0 = pixels + qsizetype(y0) * width + x0;
        const quint32* row1 = row0 + width;
        quint32 out = 0;
        for (int s = 0; s < 32; s += 8) {
            const int top = channel(row0[0], s) * (256 - wx) + channel(row0[1], s) * wx;
            const int bottom = channel(row1[0], s) * (256 - wx) + channel(row1[1], s) * wx;
            out |= quint32((top * (256 - wy) + bottom * wy) >> 16) << s;
        }
        return out;
    }
    // Beyond these limits all four taps are outside, so nothing needs blending. Nearer points mix
    // the fill colour with edge pixels: at x = -0.25, x0 is -1 and fx is 0.75, so column 0 weighs
    // three quarters.
    if (borderMode == 0 && (x < -1 || y < -1 || x > width || y > height))
        return fill;
    const quint32 p00 = fetch(pixels, width, height, x0, y0, borderMode, fill);
    const quint32 p10 = fetch(pixels, width, height, x0 + 1, y0, borderMode, fill);
    const quint32 p01 = fetch(pixels, width, height, x0, y0 + 1, borderMode, fill);
    const quint32 p11 = fetch(pixels, width, height, x0 + 1, y0 + 1, borderMode, fill);
    quint32 out = 0;
    for (int s = 0; s < 32; s += 8) {
        const float v = channel(p00, s) * (1 - fx) * (1 - fy) + channel(p10, s) * fx * (1 - fy) +
                        channel(p01, s) * (1 - fx) * fy + channel(p11, s) * fx * fy;
        out |= quint32(std::clamp(int(std::floor(v + 0.5f)), 0, 255)) << s;
    }
    return out;
}

quint32 sampleBicubic(const quint32* pixels, int width, int height, float x, float y, int borderMode, quint32 fill)
{
#if defined(__SSE2__)
    if (x >= 1 && y >= 1 && x < float(width - 2) && y < float(height - 2))
        return bicubicInside(pixels, width, x, y);
#endif
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
#if defined(__SSE2__)
    // The taps folded by the border mode one axis at a time, then summed as inside.
    alignas(16) quint32 taps[16];
    foldedTaps(pixels, width, height, x0, y0, borderMode, fill, taps);
    return bicubicTaps(taps, 4, x, y, x0, y0);
#endif
    // Without SSE2 the same sum is formed channel by channel; with it, the block above has already
    // returned.
    float wx[4], wy[4];
    for (int i = 0; i < 4; ++i) {
        wx[i] = keys(x - float(x0 - 1 + i));
        wy[i] = keys(y - float(y0 - 1 + i));
    }
    // Each row weighed across first, then the rows down: the separable form of the 4 x 4 sum.
    float sum[4] = {0, 0, 0, 0};
    for (int j = 0; j < 4; ++j) {
        float row[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const quint32 p = fetch(pixels, width, height, x0 - 1 + i, y0 - 1 + j, borderMode, fill);
            for (int c = 0; c < 4; ++c)
                row[c] += wx[i] * channel(p, c * 8);
        }
        for (int c = 0; c < 4; ++c)
            sum[c] += wy[j] * row[c];
    }
    quint32 out = 0;
    for (int c = 0; c < 4; ++c)
        out |= quint32(std::clamp(int(std::floor(std::clamp(sum[c], 0.0f, 255.0f) + 0.5f)), 0, 255)) << (c * 8);
    return out;
}

void sampleBicubicPoints(const quint32* pixels, int width, int height, const float* xs, const float* ys, int count,
                         int borderMode, quint32 fill, quint32* out)
{
#if defined(DMX_SAMPLERS_AVX2)
    if (hasAvx2()) {
        bicubicPointsAvx2(pixels, width, height, xs, ys, count, borderMode, fill, out);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        out[i] = sampleBicubic(pixels, width, height, xs[i], ys[i], borderMode, fill);
}

void lanczosAxisTaps(float v, int size, int index[3], float weight[3])
{
    // For v = 5.25 well inside the picture the taps are 4, 5 and 6 at distances 1.25, 0.25 and
    // -0.75, which read table entries 832, 576 and 320. The three weights need not sum to 1, so a
    // caller has to divide by their total.
    v = mirrorCoordinate(v, size);
    const int b = int(v);
    const LanczosTable& table = lanczosTable();
    for (int k = 0; k < 3; ++k) {
        const float t = v - float(b - 1 + k);
        const int i = int(t * 256 + 512);
        weight[k] = (i < 0 || i > 1024) ? 0.0f : table.w[i];
        // Tiny images cannot mirror a 3-tap window: keep every tap inside the picture.
        index[k] = std::clamp(b - 1 + k, 0, size - 1);
    }
}

quint32 sampleLanczos(const quint32* pixels, int width, int height, float x, float y)
{
    float wx[3], wy[3];
    int cols[3], rows[3];
    lanczosAxisTaps(x, width, cols, wx);
    lanczosAxisTaps(y, height, rows, wy);
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int j = 0; j < 3; ++j) {
        const quint32* line = pixels + qsizetype(rows[j]) * width;
        float t0 = 0, t1 = 0, t2 = 0, t3 = 0;
        for (int i = 0; i < 3; ++i) {
            const quint32 p = line[cols[i]];
            const float w = wx[i];
            t0 += w * float(p & 0xff);
            t1 += w * float((p >> 8) & 0xff);
            t2 += w * float((p >> 16) & 0xff);
            t3 += w * float(p >> 24);
        }
        s0 += wy[j] * t0;
        s1 += wy[j] * t1;
        s2 += wy[j] * t2;
        s3 += wy[j] * t3;
    }
    // The product of the two axis sums equals the sum of all nine tap weights. Dividing by it
    // keeps a flat area at its own level, and the test for zero below keeps inv finite.
    float weights = (wx[0] + wx[1] + wx[2]) * (wy[0] + wy[1] + wy[2]);
    if (weights == 0)
        weights = 1;
    const float inv = 1.0f / weights;
    // Clamping comes before the 0.5, so at most 255.5 is truncated and no channel spills into the
    // next one.
    auto channel = [inv](float v) { return quint32(std::clamp(v * inv, 0.0f, 255.0f) + 0.5f); };
    return channel(s0) | (channel(s1) << 8) | (channel(s2) << 16) | (channel(s3) << 24);
}

// Computes a single byte of the pixel, for any pixel size. Rows are taken as packed, width *
// bytesPerPixel bytes each, with no padding between them.
int sampleLanczosChannel(const uchar* pixels, int width, int height, int bytesPerPixel, float x, float y,
                         int byteIndex)
{
    x = mirrorCoordinate(x, width);
    y = mirrorCoordinate(y, height);
    const int b = int(x);
    const int r = int(y);
    float sum = 0;
    float weights = 0;
    for (int j = r - 1; j <= r + 1; ++j) {
        const float wy = lanczosWeight(y - j);
        // Only the pixel index is clamped; the weight keeps the distance of the unclamped tap, as
        // in lanczosAxisTaps.
        const int row = std::clamp(j, 0, height - 1);
        for (int i = b - 1; i <= b + 1; ++i) {
            const float w = lanczosWeight(x - i) * wy;
            const int col = std::clamp(i, 0, width - 1);
            sum += w * pixels[(qsizetype(row) * width + col) * bytesPerPixel + byteIndex];
            weights += w;
        }
    }
    if (weights == 0)
        weights = 1;
    return int(std::clamp(sum / weights, 0.0f, 255.0f) + 0.5f);
}

// The table is a static of this process, so the pointer stays valid between calls and must not be
// freed.
const float* lanczosWeightTable()
{
    return lanczosTable().w;
}
