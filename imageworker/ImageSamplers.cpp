/*
 * Reads a colour or grey value at a point of an image, by nearest pixel, by a 2 x 2 mix or by a 4
 * x 4 cubic mix, and decides what lies beyond the edges. A sampler first settles points far
 * outside by folding the coordinates or giving the fill colour, then takes a short path if its
 * pixels all lie inside, and otherwise reads them one by one through the border rule. The cubic
 * sampler has scalar, SSE2 and AVX2 forms that keep one order of arithmetic, so a change to one
 * must be made in the others. Apart from the remembered processor check, no state is kept between
 * calls.
 */
#include "imageworker/ImageSamplers.h"

#include <QImage>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The AVX2 forms are compiled in through per-function target attributes and chosen at run time by
// hasAvx2. They also use lane, foldedTaps and bicubicOutside; lane exists here because x86-64
// always includes SSE2.
#define DMX_SAMPLERS_AVX2 1
#endif

namespace {

// One axis of wrapToBorderMode: c lies outside 0..n-1 and mode is 1 to 4.
inline int foldAxis(int c, int n, int mode)
{
    // n must be positive, since most cases divide by it. With n = 5, index -1 becomes 0, 4, 1 and
    // 1 in modes 1 to 4, and index 6 becomes 4, 1, 3 and 3.
    switch (mode) {
    case 1:
        return std::clamp(c, 0, n - 1);
    case 2: {
        // The C++ remainder takes the sign of c, so -1 % 5 is -1 and needs n added to become 4.
        const int m = c % n;
        return m < 0 ? m + n : m;
    }
    // Negating in 64 bits keeps the smallest int from overflowing; the case below does the same.
    case 3:
        // Negative indices reflect about pixel 0; past the far edge the edge pixel repeats.
        if (c < 0)
            return int((-qint64(c)) % n);
        return n - (c % n) - 1;
    default: {
        // The quotient a / n numbers the tile: even tiles run forward, odd ones backward. With n =
        // 5, 7 lies in tile 1 at offset 2 and reads 2, while 12 lies in tile 2 and reads 2
        // unreversed.
        const qint64 a = c < 0 ? -qint64(c) : qint64(c);
        const qint64 r = a % n;
        return int((a / n) % 2 == 0 ? r : n - r - 1);
    }
    }
}

// One axis of wrapToBorderModeF, in double precision.
inline double foldAxisF(double c, int n, int mode)
{
    // Unlike foldAxis this also receives coordinates that are inside, because wrapToBorderModeF
    // folds both axes once either one is outside.
    switch (mode) {
    case 1:
        return std::clamp(c, 0.0, double(n - 1));
    case 2: {
        // The fraction survives the fold: with n = 5, -0.25 becomes 4.75, and the sampler then
        // blends pixel 4 with the wrapped pixel 0.
        const double m = std::fmod(c, double(n));
        return m < 0 ? m + n : m;
    }
    case 3:
        if (c < 0)
            return std::fmod(-c, double(n));
        // The result may fall just below zero: with n = 5, 5.5 gives 3.5 but 9.5 gives -0.5. The
        // samplers therefore still send each tap through fetch after folding.
        if (c >= n)
            return n - (std::fmod(c, double(n)) + 1);
        return c;
    default: {
        const double a = std::fabs(c);
        const double m = std::fmod(a, double(n));
        // The tile number stays a double because a huge coordinate divided by n may not fit an
        // integer type; fmod by 2 then tells even from odd.
        const double k = std::trunc(a / n);
        return std::fmod(k, 2.0) == 0 ? m : n - (m + 1);
    }
    }
}

// Guards foldAxis and foldAxisF, whose default branch takes whatever is not 1 to 3 as mode 4.
inline bool foldingMode(int mode)
{
    return mode >= 1 && mode <= 4;
}

// The single pixel read behind the colour samplers. It needs a non-null buffer and positive sizes,
// which callers check first, because folding divides by the size.
inline quint32 fetch(const quint32* pixels, int width, int height, int x, int y, int mode, quint32 fill)
{
    // The index is computed in qsizetype: in a 50000 x 50000 image the last row starts at about
    // 2.5 billion, more than an int holds.
    if (x >= 0 && y >= 0 && x < width && y < height)
        return pixels[qsizetype(y) * width + x];
    if (!foldingMode(mode))
        return fill;
    // Each axis is folded on its own, so a point beside the image keeps its row and only its
    // column changes.
    if (x < 0 || x >= width)
        x = foldAxis(x, width, mode);
    if (y < 0 || y >= height)
        y = foldAxis(y, height, mode);
    return pixels[qsizetype(y) * width + x];
}

// A sample that lies wholly outside: false when the fill colour is the answer, otherwise the
// coordinates are folded back next to the image. NaN and infinities cannot be folded.
inline bool foldWhollyOutside(float& x, float& y, int width, int height, int mode)
{
    // The finite test must come before folding: fmod of an infinity is NaN, and turning NaN into
    // an int is undefined. On false, x and y are untouched and the caller returns the fill colour.
    if (!foldingMode(mode) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    wrapToBorderModeF(x, y, width, height, mode);
    return true;
}

// Shifts of 0, 8, 16 and 24 pick the four bytes; the mask also drops the higher channels that the
// shift leaves above.
int channel(quint32 p, int shift)
{
    return int((p >> shift) & 0xff);
}

// The Keys cubic weight for a tap at distance t, with parameter -0.75. Halfway between pixels the
// distances are 0.5 and 1.5, giving 0.59375 and -0.09375; two of each sum to 1. The negative outer
// weights are why sums are clamped later. Only the build without SSE2 calls this.
[[maybe_unused]] float keys(float t)
{
    t = std::fabs(t);
    if (t < 1)
        return 1.25f * t * t * t - 2.25f * t * t + 1;
    if (t < 2)
        return -0.75f * t * t * t + 3.75f * t * t - 6 * t + 3;
    return 0;
}

// The 4x4 taps around (x0, y0), each read as pixelAt reads it. Inlined into both bicubic
// border paths.
inline __attribute__((always_inline)) void foldedTaps(const quint32* pixels, int width, int height, int x0, int y0,
                                                      int borderMode, quint32 fill, quint32* taps)
{
    // Taps are stored row by row, four to a row, so the same summing code can read this array with
    // a stride of 4 or the image with a stride of its width.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            taps[4 * j + i] = fetch(pixels, width, height, x0 - 1 + i, y0 - 1 + j, borderMode, fill);
}

// Bicubic sample wholly outside (every tap of one axis outside)? x, y may be NaN.
inline bool bicubicOutside(float x, float y, int width, int height)
{
    // The taps run from floor(x) - 1 to floor(x) + 2. With width 10, x = 10.9 still reaches column
    // 9, while x = 11 starts at column 10 and misses the image. The test is negated so that NaN,
    // which fails every comparison, counts as outside.
    return !(x >= -2.0f && y >= -2.0f && x < float(width + 1) && y < float(height + 1));
}

#if defined(__SSE2__)
// The Keys weights of four taps at once, in the scalar form's order of operations.
inline __m128 keys4(__m128 t)
{
    // Clearing the sign bit gives the absolute value without a branch.
    const __m128 a = _mm_andnot_ps(_mm_set1_ps(-0.0f), t);
    const __m128 near = _mm_add_ps(
            _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(1.25f), a), a), a),
                       _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(2.25f), a), a)),
            _mm_set1_ps(1.0f));
    // Both polynomials are computed for every lane and the masks below pick one.
    const __m128 far = _mm_add_ps(
            _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(-0.75f), a), a), a),
                                  _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(3.75f), a), a)),
                       _mm_mul_ps(_mm_set1_ps(6.0f), a)),
            _mm_set1_ps(3.0f));
    const __m128 isNear = _mm_cmplt_ps(a, _mm_set1_ps(1.0f));
    // Lanes at distance 2 or more match neither mask and come out as 0, as does a NaN lane.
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
    // Each lane holds the distance from the point to one of the four columns or rows.
    const __m128 wx = keys4(_mm_sub_ps(_mm_set1_ps(x), _mm_cvtepi32_ps(_mm_setr_epi32(x0 - 1, x0, x0 + 1, x0 + 2))));
    const __m128 wy = keys4(_mm_sub_ps(_mm_set1_ps(y), _mm_cvtepi32_ps(_mm_setr_epi32(y0 - 1, y0, y0 + 1, y0 + 2))));
    const __m128 w0 = lane<0>(wx), w1 = lane<1>(wx), w2 = lane<2>(wx), w3 = lane<3>(wx);
    const __m128i zero = _mm_setzero_si128();
    auto row = [&](const quint32* p) {
        // Sixteen bytes hold four pixels. Widening with zeros to 16 and then 32 bits leaves one
        // pixel per register, a channel in each lane. The load is unaligned because a tap row may
        // start at any pixel.
        const __m128i taps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i lo = _mm_unpacklo_epi8(taps, zero), hi = _mm_unpackhi_epi8(taps, zero);
        __m128 r = _mm_mul_ps(w0, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
        r = _mm_add_ps(r, _mm_mul_ps(w1, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero))));
        r = _mm_add_ps(r, _mm_mul_ps(w2, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero))));
        return _mm_add_ps(r, _mm_mul_ps(w3, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))));
    };
    // Rows are added from top to bottom. Float addition depends on order, so regrouping these sums
    // could change the last bit and break agreement with the other forms.
    __m128 acc = _mm_mul_ps(lane<0>(wy), row(line));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<1>(wy), row(line + stride)));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<2>(wy), row(line + 2 * stride)));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<3>(wy), row(line + 3 * stride)));
    // The negative weights can push a sum below 0 or above 255 near a sharp edge, so it is limited
    // first. Adding 0.5 and truncating then rounds to nearest, and 255.5 still gives 255.
    acc = _mm_min_ps(_mm_max_ps(acc, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(acc, _mm_set1_ps(0.5f)));
    // The values already fit a byte, so the saturating packs only narrow them, and the channels
    // keep their order in the pixel.
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, zero), zero)));
}

// A point whose sixteen taps all lie inside (1 <= x < width - 2, likewise y).
inline quint32 bicubicInside(const quint32* pixels, int width, float x, float y)
{
    // Truncation equals floor here because both coordinates are at least 1. With width 10, x stays
    // below 8, so the taps reach column 9 at most.
    const int x0 = int(x), y0 = int(y);
    return bicubicTaps(pixels + qsizetype(y0 - 1) * width + (x0 - 1), width, x, y, x0, y0);
}
#endif

#if defined(DMX_SAMPLERS_AVX2)
// bicubicInside with two rows to a register: every lane sees the same operations in the same
// order, so the sums are the same to the bit.
__attribute__((target("avx2"))) inline __m256 keys8(__m256 t)
{
    // Must follow keys4 step by step. The avx2 target does not by itself enable fused
    // multiply-add, which would round once instead of twice and change the bits.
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
    // The lower half takes row p and the upper half the row after it. The unpack instructions work
    // within each half, so the rows never mix.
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
    // Repeats the column weights in both halves, as each half weighs its own row across; the four
    // permutes then spread one weight per register.
    const __m256 wx = _mm256_permute2f128_ps(w, w, 0x00);
    const __m256 w0 = _mm256_permute_ps(wx, 0x00), w1 = _mm256_permute_ps(wx, 0x55),
                 w2 = _mm256_permute_ps(wx, 0xaa), w3 = _mm256_permute_ps(wx, 0xff);
    const __m256 top = twoRowsAvx2(line, stride, w0, w1, w2, w3);
    const __m256 bottom = twoRowsAvx2(line + 2 * stride, stride, w0, w1, w2, w3);
    const __m128 wy = _mm256_extractf128_ps(w, 1);
    // The vertical sum returns to 128 bits and adds the rows one at a time, in the order
    // bicubicTaps uses.
    __m128 acc = _mm_mul_ps(lane<0>(wy), _mm256_castps256_ps128(top));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<1>(wy), _mm256_extractf128_ps(top, 1)));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<2>(wy), _mm256_castps256_ps128(bottom)));
    acc = _mm_add_ps(acc, _mm_mul_ps(lane<3>(wy), _mm256_extractf128_ps(bottom, 1)));
    acc = _mm_min_ps(_mm_max_ps(acc, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(acc, _mm_set1_ps(0.5f)));
    const __m128i z = _mm_setzero_si128();
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, z), z)));
}

// Has the precondition of bicubicInside, and may run only where hasAvx2 is true, since other
// processors fault on these instructions.
__attribute__((target("avx2"))) inline quint32 bicubicInsideAvx2(const quint32* pixels, int width, float x, float y)
{
    const int x0 = int(x), y0 = int(y);
    return bicubicTapsAvx2(pixels + qsizetype(y0 - 1) * width + (x0 - 1), width, x, y, x0, y0);
}

// A point with taps outside, read as sampleBicubic reads it.
__attribute__((target("avx2"))) quint32 bicubicFoldedAvx2(const quint32* pixels, int width, int height, float x,
                                                          float y, int borderMode, quint32 fill)
{
    // Folding changes x and y in place, so the floors and weights below must come after it.
    if (bicubicOutside(x, y, width, height) && !foldWhollyOutside(x, y, width, height, borderMode))
        return fill;
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    alignas(16) quint32 taps[16];
    foldedTaps(pixels, width, height, x0, y0, borderMode, fill, taps);
    return bicubicTapsAvx2(taps, 4, x, y, x0, y0);
}

// The loop itself carries the avx2 target so that the helpers it calls can be inlined into it. The
// processor is thus checked once per call and not once per point.
__attribute__((target("avx2"))) void bicubicPointsAvx2(const quint32* pixels, int width, int height, const float* xs,
                                                       const float* ys, int count, int borderMode, quint32 fill,
                                                       quint32* out)
{
    constexpr int kAhead = 16;
    for (int i = 0; i < count; ++i) {
        // The taps of a point a little ahead are asked for now: scattered points miss the cache.
        if (i + kAhead < count) {
            const float ax = xs[i + kAhead], ay = ys[i + kAhead];
            // Only points whose taps all lie inside are fetched early; the test also keeps the int
            // conversions in range and rejects NaN.
            if (ax >= 1 && ay >= 1 && ax < float(width - 2) && ay < float(height - 2)) {
                const quint32* line = pixels + qsizetype(int(ay) - 1) * width + (int(ax) - 1);
                for (int j = 0; j < 4; ++j)
                    _mm_prefetch(reinterpret_cast<const char*>(line + j * qsizetype(width)), _MM_HINT_T0);
            }
        }
        const float x = xs[i], y = ys[i];
        // Passing this test needs a width and height of at least 4, so empty sizes fall through to
        // the next branch. NaN fails it too and ends in bicubicFoldedAvx2, which returns the fill
        // colour.
        if (x >= 1 && y >= 1 && x < float(width - 2) && y < float(height - 2))
            out[i] = bicubicInsideAvx2(pixels, width, x, y);
        else if (width <= 0 || height <= 0 || !pixels)
            out[i] = fill;
        else
            out[i] = bicubicFoldedAvx2(pixels, width, height, x, y, borderMode, fill);
    }
}

bool hasAvx2()
{
    // A function-local static is initialised once even when several band threads arrive together.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

// Leaves the coordinates alone for a mode outside 1 to 4 or an empty size, so a caller must handle
// the fill case itself, as grayPixelAt does.
void wrapToBorderMode(int& x, int& y, int width, int height, int borderMode)
{
    if (!foldingMode(borderMode) || width <= 0 || height <= 0)
        return;
    if (x < 0 || x >= width)
        x = foldAxis(x, width, borderMode);
    if (y < 0 || y >= height)
        y = foldAxis(y, height, borderMode);
}

void wrapToBorderModeF(float& x, float& y, int width, int height, int borderMode)
{
    if (!foldingMode(borderMode) || width <= 0 || height <= 0)
        return;
    // One axis outside is enough to go on, and then both are folded.
    if (x >= 0 && y >= 0 && x < float(width) && y < float(height))
        return;
    // Every rule but clamping leaves an inside axis as it is; clamping limits it to the last
    // pixel's index.
    x = float(foldAxisF(x, width, borderMode));
    y = float(foldAxisF(y, height, borderMode));
}

quint32 pixelAt(const quint32* pixels, int width, int height, int x, int y, int borderMode, quint32 fill)
{
    if (!pixels || width <= 0 || height <= 0)
        return fill;
    return fetch(pixels, width, height, x, y, borderMode, fill);
}

uchar grayPixelAt(const QImage& image, int width, int height, int x, int y, int borderMode, uchar fill)
{
    // The given size may be smaller than the image but not larger. Folding then happens inside
    // that smaller area, and no scan line beyond the image is read.
    if (image.isNull() || width <= 0 || height <= 0 || width > image.width() || height > image.height())
        return fill;
    if (!(x >= 0 && y >= 0 && x < width && y < height)) {
        if (!foldingMode(borderMode))
            return fill;
        wrapToBorderMode(x, y, width, height, borderMode);
    }
    // Reading by scan line matters because QImage pads its rows, so the width is not the distance
    // between them.
    return image.constScanLine(y)[x];
}

quint32 sampleNearest(const quint32* pixels, int width, int height, float x, float y, int borderMode, quint32 fill)
{
    if (!pixels || width <= 0 || height <= 0)
        return fill;
    // Halves go upward (floor(v + 0.5)); what an int cannot hold lies outside every image.
    const float fx = std::floor(x + 0.5f), fy = std::floor(y + 0.5f);
    // Below this limit a float converts to int without overflow, and fetch can fold exactly.
    // Larger values are folded as floats first; NaN fails the test and leads to the fill colour.
    if (!(std::fabs(fx) < 1.0e9f && std::fabs(fy) < 1.0e9f)) {
        float wx = fx, wy = fy;
        if (!foldWhollyOutside(wx, wy, width, height, borderMode))
            return fill;
        return fetch(pixels, width, height, int(wx), int(wy), borderMode, fill);
    }
    return fetch(pixels, width, height, int(fx), int(fy), borderMode, fill);
}

namespace {

// The weights sum to 1 only up to float rounding, so the clamp keeps the result a valid byte.
inline int roundedEdgeSum(float c00, float c10, float c01, float c11, float w00, float w10, float w01, float w11)
{
    const float s = c00 * w00 + c10 * w10 + c01 * w01 + c11 * w11;
    return std::clamp(int(std::floor(s + 0.5f)), 0, 255);
}

// Bilinear sample wholly outside (both taps of one axis outside)? x, y may be NaN.
inline bool bilinearOutside(float x, float y, int width, int height)
{
    // With width 10, x = -0.5 still touches column 0 and x = 9.5 column 9, so both are blended
    // with a border pixel; x = 10 touches nothing.
    return !(x >= -1.0f && y >= -1.0f && x < float(width) && y < float(height));
}

} // namespace

quint32 sampleBilinear(const quint32* pixels, int width, int height, float x, float y, int borderMode, quint32 fill)
{
    if (!pixels || width <= 0 || height <= 0)
        return fill;
    if (bilinearOutside(x, y, width, height) && !foldWhollyOutside(x, y, width, height, borderMode))
        return fill;
    // Floor and not a cast: -0.25 must give pixel -1 with fraction 0.75, where a cast would give
    // pixel 0 and a negative fraction.
    const int i = int(std::floor(x));
    const int j = int(std::floor(y));
    // All four pixels are inside, so the border rule is not needed. The fraction becomes 256ths: x
    // = 3.75 gives pixel 3 and 192.
    if (i >= 0 && j >= 0 && i + 1 < width && j + 1 < height) {
        return sampleBilinearFixed(pixels + qsizetype(j) * width + i, width, int((x - float(i)) * 256),
                                   int((y - float(j)) * 256));
    }
    const quint32 p00 = fetch(pixels, width, height, i, j, borderMode, fill);
    const quint32 p10 = fetch(pixels, width, height, i + 1, j, borderMode, fill);
    const quint32 p01 = fetch(pixels, width, height, i, j + 1, borderMode, fill);
    const quint32 p11 = fetch(pixels, width, height, i + 1, j + 1, borderMode, fill);
    const float fx = x - float(i), fy = y - float(j);
    // One product yields all four weights. For fx = 0.5 and fy = 0.25 they are w11 = 0.125, w10 =
    // 0.375, w01 = 0.125 and w00 = 0.375, which sum to 1.
    const float w11 = fx * fy, w10 = fx - w11, w01 = fy - w11, w00 = 1 - fx - w01;
    quint32 out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= quint32(roundedEdgeSum(float(channel(p00, s)), float(channel(p10, s)), float(channel(p01, s)),
                                      float(channel(p11, s)), w00, w10, w01, w11))
               << s;
    return out;
}

uchar sampleBilinearGray(const QImage& image, int width, int height, float x, float y, int borderMode, uchar fill)
{
    if (image.isNull() || width <= 0 || height <= 0 || width > image.width() || height > image.height())
        return fill;
    if (bilinearOutside(x, y, width, height) && !foldWhollyOutside(x, y, width, height, borderMode))
        return fill;
    const int i = int(std::floor(x));
    const int j = int(std::floor(y));
    if (i >= 0 && j >= 0 && i + 1 < width && j + 1 < height) {
        const uchar* row0 = image.constScanLine(j) + i;
        const uchar* row1 = image.constScanLine(j + 1) + i;
        const int fx = int((x - float(i)) * 256), fy = int((y - float(j)) * 256);
        // The integer weights sum to exactly 256 whatever the truncation in w11, so the shifted
        // result cannot exceed 255. For fx = 128 and fy = 64 they are 32, 96, 32 and 96.
        const int w11 = (fx * fy) >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
        return uchar((row0[0] * w00 + row0[1] * w10 + row1[0] * w01 + row1[1] * w11) >> 8);
    }
    const float fx = x - float(i), fy = y - float(j);
    const float w11 = fx * fy, w10 = fx - w11, w01 = fy - w11, w00 = 1 - fx - w01;
    // This path rounds to nearest while the inside path truncates, so the same mix can differ by
    // one between them.
    return uchar(roundedEdgeSum(grayPixelAt(image, width, height, i, j, borderMode, fill),
                                grayPixelAt(image, width, height, i + 1, j, borderMode, fill),
                                grayPixelAt(image, width, height, i, j + 1, borderMode, fill),
                                grayPixelAt(image, width, height, i + 1, j + 1, borderMode, fill), w00, w10, w01,
                                w11));
}

quint32 sampleBicubic(const quint32* pixels, int width, int height, float x, float y, int borderMode, quint32 fill)
{
#if defined(__SSE2__)
    // The common case goes first. NaN and points near an edge fail the test and take the checks
    // below.
    if (x >= 1 && y >= 1 && x < float(width - 2) && y < float(height - 2))
        return bicubicInside(pixels, width, x, y);
#endif
    if (!pixels || width <= 0 || height <= 0)
        return fill;
    if (bicubicOutside(x, y, width, height) && !foldWhollyOutside(x, y, width, height, borderMode))
        return fill;
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
#if defined(__SSE2__)
    // Copying the bordered taps into a small block lets edge points use the same arithmetic as
    // inside ones.
    alignas(16) quint32 taps[16];
    foldedTaps(pixels, width, height, x0, y0, borderMode, fill, taps);
    return bicubicTaps(taps, 4, x, y, x0, y0);
#else
    float wx[4], wy[4];
    for (int i = 0; i < 4; ++i) {
        wx[i] = keys(x - float(x0 - 1 + i));
        wy[i] = keys(y - float(y0 - 1 + i));
    }
    // Each row is summed across and then weighed down, per channel, in the order the vector forms
    // repeat.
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
        out |= quint32(int(std::clamp(sum[c], 0.0f, 255.0f) + 0.5f)) << (c * 8);
    return out;
#endif
}

// Gives the same pixels with or without AVX2. The arrays xs, ys and out must hold count entries,
// and a count of zero or less writes nothing.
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

