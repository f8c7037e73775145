#include "editor/filter/Lut3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <QPoint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_LUT3D_AVX2 1
#endif

Lut3D::Lut3D() = default;
Lut3D::~Lut3D() = default;

bool Lut3D::resize(int n)
{
    // Pictures that are no table reset it again and again: the identity already there stays.
    const bool already = m_identity && m_size == n;
    if (!setSize(n))
        return false;
    m_identity = true;
    if (already)
        return true;
    // One division a level instead of three a point; each point is one 16-byte store.
    float levels[MaxSize];
    for (int i = 0; i < n; ++i)
        levels[i] = storable(float(i) / (n - 1));
    float* p = m_data.data();
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r, p += 4) {
                const float point[4] = {levels[b], levels[g], levels[r], 0.0f};
                std::memcpy(p, point, sizeof point);
            }
    return true;
}

bool Lut3D::setSize(int n)
{
    if (n < 2 || n > MaxSize)
        return false;
    // Every caller writes the points next.
    m_identity = false;
    m_levelsState.storeRelaxed(LevelsUnused);
    m_size = n;
    m_scale = (n - 1) / 255.0;
    // Grown to the largest table so far and never shrunk: every caller writes all the points of
    // its size, so what lies beyond is never read, and a larger reading after a smaller one does
    // not zero-fill its memory again.
    if (m_data.size() < 4 * n * n * n)
        m_data.resize(4 * n * n * n);
    const Shaper none[3];
    setShapers(none);
    return true;
}

float Lut3D::shaperValue(const Shaper& curve, float input)
{
    if (!(input > curve.front().input))
        return curve.front().output;
    if (!(input < curve.back().input))
        return curve.back().output;
    // The first point at or above the input; inputs are in increasing order.
    const auto above = std::lower_bound(curve.begin(), curve.end(), input,
                                        [](const ShaperPoint& p, float v) { return p.input < v; });
    const ShaperPoint& b = *above;
    const ShaperPoint& a = *(above - 1);
    const float span = b.input - a.input;
    return span > 0 ? a.output + (b.output - a.output) * ((input - a.input) / span) : b.output;
}

float Lut3D::gridCoordinate(int channel, float input) const
{
    if (m_size < 2)
        return 0.0f;
    const Shaper& curve = m_shapers[std::clamp(channel, 0, 2)];
    const float unit = curve.empty() ? input : shaperValue(curve, input);
    // NaN goes to 0 with the values below it.
    const float v = unit > 1.0f ? 1.0f : (unit >= 0.0f ? unit : 0.0f);
    return v * float(m_size - 1);
}

void Lut3D::setShapers(const Shaper* curves)
{
    m_shaped = false;
    for (int c = 0; c < 3; ++c) {
        m_shapers[c] = curves[c];
        m_shaped |= !m_shapers[c].empty();
    }
    const int n = m_size;
    const int strides[3] = {4, 4 * n, 4 * n * n};
    for (int v = 0; v < 256; ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            // Without a shaper the product the pixel loops compute, so every road agrees.
            const float x = m_shapers[axis].empty() ? float(v * m_scale) : gridCoordinate(axis, float(v) / 255.0f);
            const int i = std::min(int(x), n - 1);
            m_axes[axis][v].base = i * strides[axis];
            m_axes[axis][v].step = (std::min(i + 1, n - 1) - i) * strides[axis];
            m_axes[axis][v].fraction = x - float(i);
        }
    }
}

void Lut3D::setPoint(int r, int g, int b, float red, float green, float blue)
{
    if (r < 0 || g < 0 || b < 0 || r >= m_size || g >= m_size || b >= m_size)
        return;
    m_identity = false;
    m_levelsState.storeRelaxed(LevelsUnused);
    float* p = m_data.data() + 4 * ((b * m_size + g) * m_size + r);
    p[0] = storable(blue);
    p[1] = storable(green);
    p[2] = storable(red);
    p[3] = 0.0f;
}

void Lut3D::setIdentity(int n)
{
    resize(std::clamp(n, 2, int(MaxSize)));
}

void Lut3D::assign(int n, const float* rgb)
{
    if (!setSize(n))
        return;
    float* p = m_data.data();
    for (int i = n * n * n; i > 0; --i, rgb += 3, p += 4) {
        p[0] = storable(rgb[2]);
        p[1] = storable(rgb[1]);
        p[2] = storable(rgb[0]);
        p[3] = 0.0f;
    }
}

void Lut3D::point(int r, int g, int b, float* rgb) const
{
    if (r < 0 || g < 0 || b < 0 || r >= m_size || g >= m_size || b >= m_size) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        return;
    }
    const float* p = pointData(r, g, b);
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
}

namespace {

// The first input a shaper maps to output (its ends beyond the outputs it reaches).
float shaperInput(const Lut3D::Shaper& curve, float output)
{
    for (size_t i = 1; i < curve.size(); ++i) {
        const Lut3D::ShaperPoint& a = curve[i - 1];
        const Lut3D::ShaperPoint& b = curve[i];
        const float low = std::min(a.output, b.output), high = std::max(a.output, b.output);
        if (output >= low && output <= high) {
            const float span = b.output - a.output;
            return span != 0 ? a.input + (b.input - a.input) * ((output - a.output) / span) : a.input;
        }
    }
    return output < curve.front().output ? curve.front().input : curve.back().input;
}

} // namespace

void Lut3D::setStrength(float strength)
{
    const int n = m_size;
    if (n < 2)
        return;
    m_identity = false;
    m_levelsState.storeRelaxed(LevelsUnused);
    const auto blend = [strength](float c, float id) {
        const float v = (c - id) * strength + id;
        // NaN (from a NaN strength) goes to 0 with the values below 0.
        return v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f);
    };
    // The colour that lands on each grid point: behind a shaper, the input it maps there.
    std::vector<float> identity[3];
    for (int c = 0; c < 3; ++c) {
        identity[c].resize(size_t(n));
        for (int i = 0; i < n; ++i)
            identity[c][size_t(i)] = m_shapers[c].empty() ? float(i) / float(n - 1)
                                                          : shaperInput(m_shapers[c], float(i) / float(n - 1));
    }
    float* p = m_data.data();
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r, p += 4) {
                p[0] = blend(p[0], identity[2][size_t(b)]);
                p[1] = blend(p[1], identity[1][size_t(g)]);
                p[2] = blend(p[2], identity[0][size_t(r)]);
            }
}

namespace {

// Lower grid index, upper index and fraction of one coordinate, the coordinate limited to the grid.
struct Corner {
    int i0, i1;
    float f;
};

inline Corner corner(float v, int n)
{
    if (!(v > 0.0f))
        v = 0.0f;
    if (v > float(n - 1))
        v = float(n - 1);
    const int i0 = int(v);
    return {i0, std::min(i0 + 1, n - 1), v - float(i0)};
}

} // namespace

void Lut3D::lookup(float x, float y, float z, float* rgb) const
{
    if (m_size < 2) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        return;
    }
    const Corner X = corner(x, m_size), Y = corner(y, m_size), Z = corner(z, m_size);
    const float fx = X.f, fy = Y.f, fz = Z.f;
    const auto c = [&](int a, int b, int d) {
        return pointData(a ? X.i1 : X.i0, b ? Y.i1 : Y.i0, d ? Z.i1 : Z.i0);
    };
    const float* c000 = c(0, 0, 0);
    const float* c111 = c(1, 1, 1);
    const float *p1, *p2;
    float w0, w1, w2, w3;
    if (fx > fy) {
        if (fy > fz) {
            p1 = c(1, 0, 0), p2 = c(1, 1, 0), w0 = 1 - fx, w1 = fx - fy, w2 = fy - fz, w3 = fz;
        } else if (fx > fz) {
            p1 = c(1, 0, 0), p2 = c(1, 0, 1), w0 = 1 - fx, w1 = fx - fz, w2 = fz - fy, w3 = fy;
        } else {
            p1 = c(0, 0, 1), p2 = c(1, 0, 1), w0 = 1 - fz, w1 = fz - fx, w2 = fx - fy, w3 = fy;
        }
    } else {
        if (fy < fz) {
            p1 = c(0, 0, 1), p2 = c(0, 1, 1), w0 = 1 - fz, w1 = fz - fy, w2 = fy - fx, w3 = fx;
        } else if (fx < fz) {
            p1 = c(0, 1, 0), p2 = c(0, 1, 1), w0 = 1 - fy, w1 = fy - fz, w2 = fz - fx, w3 = fx;
        } else {
            p1 = c(0, 1, 0), p2 = c(1, 1, 0), w0 = 1 - fy, w1 = fy - fx, w2 = fx - fz, w3 = fz;
        }
    }
    for (int i = 0; i < 3; ++i)
        rgb[i] = w0 * c000[2 - i] + w1 * p1[2 - i] + w2 * p2[2 - i] + w3 * c111[2 - i];
}

void Lut3D::lookupTrilinear(float x, float y, float z, float* rgb) const
{
    if (m_size < 2) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        return;
    }
    const Corner X = corner(x, m_size), Y = corner(y, m_size), Z = corner(z, m_size);
    for (int i = 0; i < 3; ++i) {
        const int k = 2 - i;
        const auto v = [&](int a, int b, int d) {
            return pointData(a ? X.i1 : X.i0, b ? Y.i1 : Y.i0, d ? Z.i1 : Z.i0)[k];
        };
        const auto mix = [](float a, float b, float f) { return a + (b - a) * f; };
        const float c00 = mix(v(0, 0, 0), v(1, 0, 0), X.f), c10 = mix(v(0, 1, 0), v(1, 1, 0), X.f);
        const float c01 = mix(v(0, 0, 1), v(1, 0, 1), X.f), c11 = mix(v(0, 1, 1), v(1, 1, 1), X.f);
        rgb[i] = mix(mix(c00, c10, Y.f), mix(c01, c11, Y.f), Z.f);
    }
}

inline quint32 Lut3D::interpolate(quint32 pixel) const
{
    const Axis& R = m_axes[0][(pixel >> 16) & 0xff];
    const Axis& G = m_axes[1][(pixel >> 8) & 0xff];
    const Axis& B = m_axes[2][pixel & 0xff];
    const float fx = R.fraction, fy = G.fraction, fz = B.fraction;
    // Tetrahedral interpolation: the cube is cut along its diagonal into six tetrahedra, the one
    // holding the point being given by the order of the fractions. From the corner c000 the path
    // steps first along the axis of the largest fraction (c1), then along the middle one (c2,
    // which is c111 less the step of the smallest); the weights are the differences of the
    // sorted fractions. Written with min, max and selects, as branches on the order would be
    // taken at random on a photo. Each channel is w0 c000 + w1 c1 + w2 c2 + w3 c111 summed from
    // left to right; where fractions tie, the points that differ get weight 0.
    const float fa = std::max(fx, std::max(fy, fz));
    const float fc = std::min(fx, std::min(fy, fz));
    const float fb = std::max(std::min(fx, fy), std::min(std::max(fx, fy), fz));
    const float w0 = 1 - fa, w1 = fa - fb, w2 = fb - fc, w3 = fc;
    const int largest = (fx >= fy && fx >= fz) ? R.step : (fy >= fz ? G.step : B.step);
    const int smallest = (fx <= fy && fx <= fz) ? R.step : (fy <= fz ? G.step : B.step);
    const int all = R.step + G.step + B.step;
    const float* c000 = m_data.constData() + R.base + G.base + B.base;
    const float* c1 = c000 + largest;
    const float* c2 = c000 + (all - smallest);
    const float* c111 = c000 + all;
    quint32 rgb;
#if defined(__SSE2__)
    __m128 v = _mm_mul_ps(_mm_set1_ps(w0), _mm_loadu_ps(c000));
    v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(w1), _mm_loadu_ps(c1)));
    v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(w2), _mm_loadu_ps(c2)));
    v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(w3), _mm_loadu_ps(c111)));
    v = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    // Saturating packs clamp each level to 0..255; the unused lane is 0.
    const __m128i i32 = _mm_cvttps_epi32(v);
    rgb = quint32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(i32, i32), _mm_setzero_si128()))) & 0xffffffu;
#else
    rgb = 0;
    for (int i = 0; i < 3; ++i) {
        const float v = w0 * c000[i] + w1 * c1[i] + w2 * c2[i] + w3 * c111[i];
        rgb |= quint32(std::clamp(int(v * 255.0f + 0.5f), 0, 255)) << (8 * i);
    }
#endif
    const quint32 alpha = pixel >> 24;
    if (alpha == 255)
        return 0xff000000u | rgb;
    return (alpha << 24) | (std::min((rgb >> 16) & 0xff, alpha) << 16) | (std::min((rgb >> 8) & 0xff, alpha) << 8) |
           std::min(rgb & 0xff, alpha);
}

quint32 Lut3D::mapPixel(quint32 pixel) const
{
    return m_size == 0 ? pixel : interpolate(pixel);
}

#if defined(DMX_LUT3D_AVX2)
namespace {

// Eight pixels at a time with AVX2 where the processor has it: the operations of the four-pixel
// form below, lane by lane (no fused multiply-add), so the pixels are the same. Returns the
// number of pixels done.
__attribute__((target("avx2"))) int mapRowAvx2(const float* data, double scaleValue, int size, const quint32* in,
                                               quint32* out, int count)
{
    const __m256d scale = _mm256_set1_pd(scaleValue);
    const __m256i last = _mm256_set1_epi32(size - 1);
    const __m256i byteMask = _mm256_set1_epi32(0xff);
    const __m256i strides[3] = {_mm256_set1_epi32(4), _mm256_set1_epi32(4 * size), _mm256_set1_epi32(4 * size * size)};
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 full = _mm256_set1_ps(255.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    alignas(32) qint32 offsets[4][8];
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        __m256 f[3];
        __m256i base = _mm256_setzero_si256();
        __m256i step[3];
        const __m256i channels[3] = {_mm256_and_si256(_mm256_srli_epi32(p, 16), byteMask),
                                     _mm256_and_si256(_mm256_srli_epi32(p, 8), byteMask), _mm256_and_si256(p, byteMask)};
        for (int c = 0; c < 3; ++c) {
            const __m256i level = channels[c];
            // The grid coordinate: the product in double, then stored as float.
            const __m256d low = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(level)), scale);
            const __m256d high = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(level, 1)), scale);
            const __m256 v = _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
            const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(v), last);
            f[c] = _mm256_sub_ps(v, _mm256_cvtepi32_ps(i));
            base = _mm256_add_epi32(base, _mm256_mullo_epi32(i, strides[c]));
            step[c] = _mm256_and_si256(_mm256_cmpgt_epi32(last, i), strides[c]);
        }
        const __m256 fx = f[0], fy = f[1], fz = f[2];
        const __m256 fa = _mm256_max_ps(fx, _mm256_max_ps(fy, fz));
        const __m256 fc = _mm256_min_ps(fx, _mm256_min_ps(fy, fz));
        const __m256 fb = _mm256_max_ps(_mm256_min_ps(fx, fy), _mm256_min_ps(_mm256_max_ps(fx, fy), fz));
        const __m256 w[4] = {_mm256_sub_ps(one, fa), _mm256_sub_ps(fa, fb), _mm256_sub_ps(fb, fc), fc};
        const __m256 xLargest = _mm256_and_ps(_mm256_cmp_ps(fx, fy, _CMP_GE_OQ), _mm256_cmp_ps(fx, fz, _CMP_GE_OQ));
        const __m256 yOverZ = _mm256_cmp_ps(fy, fz, _CMP_GE_OQ);
        const __m256 xSmallest = _mm256_and_ps(_mm256_cmp_ps(fx, fy, _CMP_LE_OQ), _mm256_cmp_ps(fx, fz, _CMP_LE_OQ));
        const __m256 yUnderZ = _mm256_cmp_ps(fy, fz, _CMP_LE_OQ);
        const __m256 sx = _mm256_castsi256_ps(step[0]), sy = _mm256_castsi256_ps(step[1]),
                     sz = _mm256_castsi256_ps(step[2]);
        const __m256i largest = _mm256_castps_si256(_mm256_blendv_ps(_mm256_blendv_ps(sz, sy, yOverZ), sx, xLargest));
        const __m256i smallest =
                _mm256_castps_si256(_mm256_blendv_ps(_mm256_blendv_ps(sz, sy, yUnderZ), sx, xSmallest));
        const __m256i all = _mm256_add_epi32(step[0], _mm256_add_epi32(step[1], step[2]));
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets[0]), base);
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets[1]), _mm256_add_epi32(base, largest));
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets[2]),
                           _mm256_add_epi32(base, _mm256_sub_epi32(all, smallest)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets[3]), _mm256_add_epi32(base, all));
        // Two pixels per register, pixel 2k in the low half and 2k + 1 in the high one; each
        // half gets its pixel's weights.
        __m256i levels[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i spread = _mm256_setr_epi32(2 * k, 2 * k, 2 * k, 2 * k, 2 * k + 1, 2 * k + 1, 2 * k + 1, 2 * k + 1);
            __m256 v = _mm256_setzero_ps();
            for (int j = 0; j < 4; ++j) {
                const __m256 corner = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(data + offsets[j][2 * k])),
                                                           _mm_loadu_ps(data + offsets[j][2 * k + 1]), 1);
                const __m256 term = _mm256_mul_ps(_mm256_permutevar8x32_ps(w[j], spread), corner);
                v = j == 0 ? term : _mm256_add_ps(v, term);
            }
            levels[k] = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, full), half));
        }
        // Packing works within halves: bytes come out as pixels 0 2 4 6 | 1 3 5 7.
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(levels[0], levels[1]),
                                                   _mm256_packs_epi32(levels[2], levels[3]));
        const __m256i rgb = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        __m256i a = _mm256_srli_epi32(p, 24);
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 8));
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        const __m256i result = _mm256_or_si256(_mm256_min_epu8(rgb, a), _mm256_and_si256(p, alphaMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), result);
    }
    return x;
}

// GCC 12 takes the undefined starting vectors inside its AVX-512 intrinsics for uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
// The same pixels from the points as levels, sixteen at a time where the processor has
// AVX-512 (its gathers fetch a whole point in one lane). A level L lies at L (n - 1) / 255 on an
// axis: lower point I and fraction K / 255 in integers, with I at most n - 2 (level 255 is
// point n - 2 at fraction 255 / 255), so every corner exists. The tetrahedron and its weights
// W (0..255, summing to 255) come from the order of the K as in the float road; a channel is
// the sum of W times the corners' levels (at most 255 * 255, in 16 bits) divided by 255 and
// rounded. That quotient is never within 1/510 of a half, and on tables whose neighbouring
// points differ by at most kMaxLevelStep levels the float road stays within 1/1000 of it, so
// both round to the same level.
__attribute__((target("avx512f,avx512bw"))) int mapRowLevelsAvx512(const quint32* levels, int size,
                                                                   const quint32* in, quint32* out, int count)
{
    const __m512i byteMask = _mm512_set1_epi32(0xff);
    const __m512i span = _mm512_set1_epi32(size - 1);
    const __m512i lowest = _mm512_set1_epi32(size - 2);
    const __m512i reciprocal = _mm512_set1_epi32(0x8081);
    const __m512i full = _mm512_set1_epi32(255);
    const __m512i strideR = _mm512_set1_epi32(1);
    const __m512i strideG = _mm512_set1_epi32(size), strideB = _mm512_set1_epi32(size * size);
    const __m512i all = _mm512_set1_epi32(1 + size + size * size);
    const __m512i half = _mm512_set1_epi16(128);
    const __m512i alphaMask = _mm512_set1_epi32(int(0xff000000u));
    const __m512i zero = _mm512_setzero_si512();
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m512i p = _mm512_loadu_si512(in + x);
        const __m512i channels[3] = {_mm512_and_si512(_mm512_srli_epi32(p, 16), byteMask),
                                     _mm512_and_si512(_mm512_srli_epi32(p, 8), byteMask), _mm512_and_si512(p, byteMask)};
        __m512i index[3], fraction[3];
        for (int c = 0; c < 3; ++c) {
            const __m512i t = _mm512_mullo_epi32(channels[c], span);
            // t / 255 exactly for t below 2^16.
            const __m512i i = _mm512_min_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(t, reciprocal), 23), lowest);
            index[c] = i;
            fraction[c] = _mm512_sub_epi32(t, _mm512_mullo_epi32(i, full));
        }
        const __m512i base = _mm512_add_epi32(
                index[0], _mm512_add_epi32(_mm512_mullo_epi32(index[1], strideG), _mm512_mullo_epi32(index[2], strideB)));
        const __m512i kx = fraction[0], ky = fraction[1], kz = fraction[2];
        const __m512i ka = _mm512_max_epi32(kx, _mm512_max_epi32(ky, kz));
        const __m512i kc = _mm512_min_epi32(kx, _mm512_min_epi32(ky, kz));
        const __m512i kb = _mm512_max_epi32(_mm512_min_epi32(kx, ky), _mm512_min_epi32(_mm512_max_epi32(kx, ky), kz));
        const __m512i w[4] = {_mm512_sub_epi32(full, ka), _mm512_sub_epi32(ka, kb), _mm512_sub_epi32(kb, kc), kc};
        // The axis of the largest and of the smallest fraction; where fractions tie, the points
        // told apart by the choice get weight 0.
        const __mmask16 xNotLargest = _mm512_cmpgt_epi32_mask(ky, kx) | _mm512_cmpgt_epi32_mask(kz, kx);
        const __m512i largest = _mm512_mask_blend_epi32(
                xNotLargest, strideR, _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(kz, ky), strideG, strideB));
        const __mmask16 xNotSmallest = _mm512_cmpgt_epi32_mask(kx, ky) | _mm512_cmpgt_epi32_mask(kx, kz);
        const __m512i smallest = _mm512_mask_blend_epi32(
                xNotSmallest, strideR, _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(ky, kz), strideG, strideB));
        const __m512i corners[4] = {
                _mm512_i32gather_epi32(base, levels, 4),
                _mm512_i32gather_epi32(_mm512_add_epi32(base, largest), levels, 4),
                _mm512_i32gather_epi32(_mm512_sub_epi32(_mm512_add_epi32(base, all), smallest), levels, 4),
                _mm512_i32gather_epi32(_mm512_add_epi32(base, all), levels, 4)};
        // Within each 128-bit lane, pixels 0 1 in the low words and 2 3 in the high ones, each
        // weight on its pixel's four words.
        __m512i low = zero, high = zero;
        for (int j = 0; j < 4; ++j) {
            const __m512i pair = _mm512_or_si512(w[j], _mm512_slli_epi32(w[j], 16));
            low = _mm512_add_epi16(low, _mm512_mullo_epi16(_mm512_unpacklo_epi8(corners[j], zero),
                                                           _mm512_unpacklo_epi32(pair, pair)));
            high = _mm512_add_epi16(high, _mm512_mullo_epi16(_mm512_unpackhi_epi8(corners[j], zero),
                                                             _mm512_unpackhi_epi32(pair, pair)));
        }
        // Rounded division by 255: (t + (t >> 8)) >> 8 with t = s + 128, exact up to 255 * 255.
        low = _mm512_add_epi16(low, half);
        high = _mm512_add_epi16(high, half);
        low = _mm512_srli_epi16(_mm512_add_epi16(low, _mm512_srli_epi16(low, 8)), 8);
        high = _mm512_srli_epi16(_mm512_add_epi16(high, _mm512_srli_epi16(high, 8)), 8);
        const __m512i rgb = _mm512_packus_epi16(low, high);
        __m512i a = _mm512_srli_epi32(p, 24);
        a = _mm512_or_si512(a, _mm512_slli_epi32(a, 8));
        a = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
        _mm512_storeu_si512(out + x, _mm512_or_si512(_mm512_min_epu8(rgb, a), _mm512_and_si512(p, alphaMask)));
    }
    return x;
}
#pragma GCC diagnostic pop

bool hasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace
#endif

void Lut3D::mapRow(const quint32* in, quint32* out, int count) const
{
    if (m_size == 0) {
        if (in != out)
            std::copy(in, in + count, out);
        return;
    }
    int x = 0;
    // The pixel loops place levels on the grid evenly; a shaper goes through the axis tables.
    if (m_shaped) {
        for (; x < count; ++x)
            out[x] = interpolate(in[x]);
        return;
    }
#if defined(DMX_LUT3D_AVX2)
    if (hasAvx512() && levelsUsable())
        x = mapRowLevelsAvx512(m_levels.constData(), m_size, in, out, count);
    if (hasAvx2())
        x += mapRowAvx2(m_data.constData(), m_scale, m_size, in + x, out + x, count - x);
#endif
#if defined(__SSE2__)
    // Four pixels at a time: the same operations as interpolate(), lane by lane, so every pixel
    // comes out as mapPixel gives it.
    const float* data = m_data.constData();
    const __m128d scale = _mm_set1_pd(m_scale);
    const __m128i last = _mm_set1_epi32(m_size - 1);
    const __m128i byteMask = _mm_set1_epi32(0xff);
    const __m128 strideR = _mm_set1_ps(4.0f);
    const __m128 strideG = _mm_set1_ps(float(4 * m_size));
    const __m128 strideB = _mm_set1_ps(float(4 * m_size * m_size));
    const __m128i stepR = _mm_set1_epi32(4);
    const __m128i stepG = _mm_set1_epi32(4 * m_size);
    const __m128i stepB = _mm_set1_epi32(4 * m_size * m_size);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 full = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    const auto select = [](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
    // Lower grid index (limited to the top point), its fraction, and whether a next point exists.
    const auto axis = [&](__m128i level, __m128* fraction, __m128i* index, __m128i* hasNext) {
        // The grid coordinate: the product in double, then stored as float.
        const __m128d low = _mm_mul_pd(_mm_cvtepi32_pd(level), scale);
        const __m128d high = _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(level, 8)), scale);
        const __m128 v = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
        __m128i i = _mm_cvttps_epi32(v);
        const __m128i over = _mm_cmpgt_epi32(i, last);
        i = select(over, last, i);
        *fraction = _mm_sub_ps(v, _mm_cvtepi32_ps(i));
        *index = i;
        *hasNext = _mm_cmplt_epi32(i, last);
    };
    alignas(16) qint32 offsets[4][4];
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        __m128 fx, fy, fz;
        __m128i ix, iy, iz, nx, ny, nz;
        axis(_mm_and_si128(_mm_srli_epi32(p, 16), byteMask), &fx, &ix, &nx);
        axis(_mm_and_si128(_mm_srli_epi32(p, 8), byteMask), &fy, &iy, &ny);
        axis(_mm_and_si128(p, byteMask), &fz, &iz, &nz);
        const __m128 fa = _mm_max_ps(fx, _mm_max_ps(fy, fz));
        const __m128 fc = _mm_min_ps(fx, _mm_min_ps(fy, fz));
        const __m128 fb = _mm_max_ps(_mm_min_ps(fx, fy), _mm_min_ps(_mm_max_ps(fx, fy), fz));
        const __m128 w0 = _mm_sub_ps(one, fa), w1 = _mm_sub_ps(fa, fb), w2 = _mm_sub_ps(fb, fc), w3 = fc;
        const __m128i sx = _mm_and_si128(nx, stepR), sy = _mm_and_si128(ny, stepG), sz = _mm_and_si128(nz, stepB);
        const __m128i xLargest = _mm_castps_si128(_mm_and_ps(_mm_cmpge_ps(fx, fy), _mm_cmpge_ps(fx, fz)));
        const __m128i largest = select(xLargest, sx, select(_mm_castps_si128(_mm_cmpge_ps(fy, fz)), sy, sz));
        const __m128i xSmallest = _mm_castps_si128(_mm_and_ps(_mm_cmple_ps(fx, fy), _mm_cmple_ps(fx, fz)));
        const __m128i smallest = select(xSmallest, sx, select(_mm_castps_si128(_mm_cmple_ps(fy, fz)), sy, sz));
        const __m128i all = _mm_add_epi32(sx, _mm_add_epi32(sy, sz));
        // Grid offsets stay below 2^24, so float products are exact.
        const __m128i base = _mm_cvttps_epi32(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(ix), strideR),
                                                                    _mm_mul_ps(_mm_cvtepi32_ps(iy), strideG)),
                                                         _mm_mul_ps(_mm_cvtepi32_ps(iz), strideB)));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets[0]), base);
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets[1]), _mm_add_epi32(base, largest));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets[2]), _mm_add_epi32(base, _mm_sub_epi32(all, smallest)));
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets[3]), _mm_add_epi32(base, all));
        // Pixel k: lane k of each weight spread over the four floats of a point.
        const auto pixel = [&](auto lane) {
            constexpr int k = decltype(lane)::value;
            constexpr int spread = _MM_SHUFFLE(k, k, k, k);
            __m128 v = _mm_mul_ps(_mm_shuffle_ps(w0, w0, spread), _mm_loadu_ps(data + offsets[0][k]));
            v = _mm_add_ps(v, _mm_mul_ps(_mm_shuffle_ps(w1, w1, spread), _mm_loadu_ps(data + offsets[1][k])));
            v = _mm_add_ps(v, _mm_mul_ps(_mm_shuffle_ps(w2, w2, spread), _mm_loadu_ps(data + offsets[2][k])));
            v = _mm_add_ps(v, _mm_mul_ps(_mm_shuffle_ps(w3, w3, spread), _mm_loadu_ps(data + offsets[3][k])));
            return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, full), half));
        };
        const __m128i levels[4] = {pixel(std::integral_constant<int, 0>()), pixel(std::integral_constant<int, 1>()),
                                   pixel(std::integral_constant<int, 2>()), pixel(std::integral_constant<int, 3>())};
        // Saturating packs clamp to 0..255 and leave the unused lane (the alpha byte) 0.
        const __m128i rgb = _mm_packus_epi16(_mm_packs_epi32(levels[0], levels[1]), _mm_packs_epi32(levels[2], levels[3]));
        // Each colour byte limited to its pixel's alpha, then the alpha put back.
        __m128i a = _mm_srli_epi32(p, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i result = _mm_or_si128(_mm_min_epu8(rgb, a), _mm_and_si128(p, alphaMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), result);
    }
#endif
    for (; x < count; ++x)
        out[x] = interpolate(in[x]);
}
namespace {

constexpr int kHaldLevels = 64;
constexpr int kHaldSide = 512;

inline int haldLevel(int i)
{
    return (i * 255 * 2 + 63) / (2 * 63);
}

// The level L of a standard HALD whose side is L^3 (L in 2..16), else 0.
int standardHaldLevel(int side)
{
    for (int level = 2; level <= 16; ++level) {
        if (level * level * level == side)
            return level;
    }
    return 0;
}

// Whether a picture of both layouts' side (4096: blocks of 8, or a standard HALD of level 16)
// is the program's blocks. Both readings are taken on the program's 64-level grid and the one
// whose table changes less from entry to entry wins: read the wrong way, either layout jumps
// back and forth along an axis (a standard HALD's red wraps twice across the block reading's,
// the blocks' red toggles with the standard reading's green), while looks change a table
// smoothly or in few steps. Block centres are read, so softened block edges do not count;
// a table that is flat either way is the program's own.
bool blockLayout(const QImage& hald, int scale, int level)
{
    if (scale < 2)
        return true;
    const int side = hald.width();
    const qint64 levels = qint64(level) * level;
    const uchar* bits = hald.constBits();
    const qsizetype stride = hald.bytesPerLine();
    const auto at = [&](qint64 x, qint64 y) {
        return reinterpret_cast<const quint32*>(bits + y * stride)[x] & 0xffffffu;
    };
    const auto blockPixel = [&](int r, int g, int b) {
        const int n = r + kHaldLevels * (g + kHaldLevels * b);
        return at(qint64(n % kHaldSide) * scale + scale / 2, qint64(n / kHaldSide) * scale + scale / 2);
    };
    const auto standardPixel = [&](int r, int g, int b) {
        const auto step = [levels](int i) { return (i * (levels - 1) * 2 + kHaldLevels - 1) / (2 * (kHaldLevels - 1)); };
        const qint64 index = step(r) + levels * (step(g) + levels * step(b));
        return at(index % side, index / side);
    };
    const auto difference = [](quint32 a, quint32 b) {
        return std::abs(int((a >> 16) & 0xff) - int((b >> 16) & 0xff)) + std::abs(int((a >> 8) & 0xff) - int((b >> 8) & 0xff))
               + std::abs(int(a & 0xff) - int(b & 0xff));
    };
    const auto variation = [&](auto pixel) {
        qint64 sum = 0;
        std::vector<quint32> plane(kHaldLevels * kHaldLevels), previous;
        for (int b = 0; b < kHaldLevels; ++b) {
            for (int g = 0; g < kHaldLevels; ++g)
                for (int r = 0; r < kHaldLevels; ++r)
                    plane[size_t(g * kHaldLevels + r)] = pixel(r, g, b);
            for (int g = 0; g < kHaldLevels; ++g) {
                for (int r = 0; r < kHaldLevels; ++r) {
                    const quint32 p = plane[size_t(g * kHaldLevels + r)];
                    if (r + 1 < kHaldLevels)
                        sum += difference(p, plane[size_t(g * kHaldLevels + r + 1)]);
                    if (g + 1 < kHaldLevels)
                        sum += difference(p, plane[size_t((g + 1) * kHaldLevels + r)]);
                    if (!previous.empty())
                        sum += difference(p, previous[size_t(g * kHaldLevels + r)]);
                }
            }
            previous.swap(plane);
            plane.resize(previous.size());
        }
        return sum;
    };
    return variation(blockPixel) <= variation(standardPixel);
}

// Eight entries' points {b, g, r, 0} from their pixels (red in bits 16-23) into out, as
// i / 255.0f does each level; the bits in which the pixels differ from their identity pixels
// (red's levels of the eight, green's and blue's for all of them) are returned.
__attribute__((target("avx2"))) quint32 haldPointsAvx2(const quint32* pixels, const quint32* red, quint32 greenBlue,
                                                       float* out)
{
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i p = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)),
                                       _mm256_set1_epi32(0xffffff));
    const __m256i identity = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(red)),
                                             _mm256_set1_epi32(int(greenBlue)));
    const __m256i x = _mm256_xor_si256(p, identity);
    __m128i folded = _mm_or_si128(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
    folded = _mm_or_si128(folded, _mm_shuffle_epi32(folded, 0x4e));
    folded = _mm_or_si128(folded, _mm_shuffle_epi32(folded, 0xb1));
    const __m256 levels = _mm256_set1_ps(255.0f);
    const __m256 b = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(p, byte)), levels);
    const __m256 g = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 8), byte)), levels);
    const __m256 r = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(p, 16)), levels);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 brLow = _mm256_unpacklo_ps(b, r), brHigh = _mm256_unpackhi_ps(b, r);
    const __m256 gLow = _mm256_unpacklo_ps(g, zero), gHigh = _mm256_unpackhi_ps(g, zero);
    // Entries 0 and 4, 1 and 5, 2 and 6, 3 and 7.
    const __m256 e04 = _mm256_unpacklo_ps(brLow, gLow), e15 = _mm256_unpackhi_ps(brLow, gLow);
    const __m256 e26 = _mm256_unpacklo_ps(brHigh, gHigh), e37 = _mm256_unpackhi_ps(brHigh, gHigh);
    _mm256_storeu_ps(out, _mm256_permute2f128_ps(e04, e15, 0x20));
    _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(e26, e37, 0x20));
    _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(e04, e15, 0x31));
    _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(e26, e37, 0x31));
    return quint32(_mm_cvtsi128_si32(folded));
}

// The pixels of eight blocks of two by two (their top rows from top, bottom rows from bottom) into
// out when each block is of one colour; false, with nothing written, when one is not.
__attribute__((target("avx2"))) bool uniformPairsAvx2(const quint32* top, const quint32* bottom, quint32* out)
{
    const __m256i rgb = _mm256_set1_epi32(0xffffff);
    const auto* t = reinterpret_cast<const __m256i*>(top);
    const auto* b = reinterpret_cast<const __m256i*>(bottom);
    const __m256i t0 = _mm256_and_si256(_mm256_loadu_si256(t), rgb);
    const __m256i t1 = _mm256_and_si256(_mm256_loadu_si256(t + 1), rgb);
    const __m256i b0 = _mm256_and_si256(_mm256_loadu_si256(b), rgb);
    const __m256i b1 = _mm256_and_si256(_mm256_loadu_si256(b + 1), rgb);
    // Each block's top left pixel in all four of its places.
    const __m256i f0 = _mm256_shuffle_epi32(t0, 0xa0), f1 = _mm256_shuffle_epi32(t1, 0xa0);
    const __m256i same = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(t0, f0), _mm256_cmpeq_epi32(t1, f1)),
                                          _mm256_and_si256(_mm256_cmpeq_epi32(b0, f0), _mm256_cmpeq_epi32(b1, f1)));
    if (_mm256_movemask_epi8(same) != -1)
        return false;
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(t0, evens),
                                           _mm256_permutevar8x32_epi32(t1, evens), 0xf0));
    return true;
}

// The table of the program's layout from its picture (ARGB32, side 512 * scale), into table
// (64^3 points of four floats) and, when given, levelTable (the same points as pixel bytes);
// true when it differs from the identity.
bool readHaldBlocks(const QImage& hald, int scale, float* table, quint32* levelTable)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Each level in its channel's place, so an entry is compared with its identity pixel at once.
    quint32 redAt[kHaldLevels], greenAt[kHaldLevels], blueAt[kHaldLevels];
    for (int i = 0; i < kHaldLevels; ++i) {
        const quint32 v = quint32(haldLevel(i));
        redAt[i] = v << 16, greenAt[i] = v << 8, blueAt[i] = v;
    }
    float unit[256];
    for (int i = 0; i < 256; ++i)
        unit[i] = i / 255.0f;
    // Larger HALDs hold each entry as a block; its central 2 x 2 or 3 x 3 pixels stand for it,
    // averaged as a root mean square, so a filter that softened the block edges does not count.
    const int margin = scale <= 3 ? 0 : (scale - 2) / 2;
    const int inner = scale - 2 * margin;
    const double count = double(inner) * inner;
    quint32 differs = 0;
    // Rows from the bits: a call through the picture for every block's every row was a good
    // part of the reading.
    const uchar* bits = hald.constBits();
    const qsizetype stride = hald.bytesPerLine();
    const auto rowAt = [bits, stride](int y) { return reinterpret_cast<const quint32*>(bits + y * stride); };
    constexpr int rows = kHaldLevels * kHaldLevels * kHaldLevels / kHaldSide;
    // A row of entries runs through red once for each of its greens; blue follows the row.
    constexpr int greensARow = kHaldSide / kHaldLevels;
    constexpr quint32 rgbMask = 0xffffffu;
    constexpr quint64 pairMask = 0x00ffffff00ffffffull;
    // The pixel each block of a row stands for.
    quint32 blockPixels[kHaldSide];
    for (int by = 0; by < rows; ++by) {
        quint32 greenBlue[greensARow];
        for (int k = 0; k < greensARow; ++k)
            greenBlue[k] = greenAt[(by * greensARow + k) % kHaldLevels] | blueAt[by / greensARow];
        const quint32* pixels = blockPixels;
        if (scale == 1) {
            pixels = rowAt(by);
        } else {
            // The central rows of this row of blocks.
            const quint32* centre[3] = {};
            for (int y = 0; y < inner; ++y)
                centre[y] = rowAt(by * scale + margin + y) + margin;
            for (int bx = 0; bx < kHaldSide; ++bx) {
                // Eight blocks of two at once where they are all of one colour.
                if (avx2 && scale == 2 && bx % 8 == 0 && uniformPairsAvx2(centre[0] + 2 * bx, centre[1] + 2 * bx,
                                                                           blockPixels + bx)) {
                    bx += 7;
                    continue;
                }
                // Sums of squares in integers are exact, as the doubles of these few squares
                // were; a block whose centre is of one colour (a HALD that went through a filter
                // mostly is) is its own root mean square.
                const int at = bx * scale;
                const quint32 p = centre[0][at] & rgbMask;
                bool same = true;
                if (inner == 2) {
                    // Two pixels side by side are read together.
                    quint64 top, bottom;
                    std::memcpy(&top, centre[0] + at, sizeof top);
                    std::memcpy(&bottom, centre[1] + at, sizeof bottom);
                    const quint64 both = quint64(p) << 32 | p;
                    same = (top & pairMask) == both && (bottom & pairMask) == both;
                } else {
                    for (int y = 0; y < inner; ++y) {
                        const quint32* row = centre[y] + at;
                        for (int x = 0; x < inner; ++x)
                            same &= (row[x] & rgbMask) == p;
                    }
                }
                quint32 q = p;
                if (!same) {
                    quint32 sr = 0, sg = 0, sb = 0;
                    for (int y = 0; y < inner; ++y) {
                        const quint32* row = centre[y] + at;
                        for (int x = 0; x < inner; ++x) {
                            const quint32 v = row[x];
                            const quint32 r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
                            sr += r * r, sg += g * g, sb += b * b;
                        }
                    }
                    q = quint32(std::floor(std::sqrt(sr / count) + 0.5)) << 16
                        | quint32(std::floor(std::sqrt(sg / count) + 0.5)) << 8
                        | quint32(std::floor(std::sqrt(sb / count) + 0.5));
                }
                blockPixels[bx] = q;
            }
        }
        float* const out = table + qsizetype(4) * by * kHaldSide;
        if (levelTable) {
            quint32* const levelRow = levelTable + qsizetype(by) * kHaldSide;
            for (int bx = 0; bx < kHaldSide; ++bx)
                levelRow[bx] = pixels[bx] & rgbMask;
        }
        if (avx2) {
            for (int bx = 0; bx < kHaldSide; bx += 8)
                differs |= haldPointsAvx2(pixels + bx, redAt + bx % kHaldLevels, greenBlue[bx / kHaldLevels],
                                          out + 4 * bx);
            continue;
        }
        for (int bx = 0; bx < kHaldSide; ++bx) {
            const quint32 p = pixels[bx] & rgbMask;
            differs |= p ^ (redAt[bx % kHaldLevels] | greenBlue[bx / kHaldLevels]);
            const float point[4] = {unit[p & 0xff], unit[(p >> 8) & 0xff], unit[p >> 16], 0.0f};
            std::memcpy(out + 4 * bx, point, sizeof point);
        }
    }
    return differs != 0;
}

} // namespace

QImage Lut3D::identityHaldImage(int scale)
{
    if (scale < 1)
        return QImage();
    const int side = kHaldSide * scale;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        const int blockRow = y / scale;
        for (int x = 0; x < side; ++x) {
            const int n = blockRow * kHaldSide + x / scale;
            const int r = n % kHaldLevels, g = (n / kHaldLevels) % kHaldLevels, b = n / (kHaldLevels * kHaldLevels);
            row[x] = 0xff000000u | (quint32(haldLevel(r)) << 16) | (quint32(haldLevel(g)) << 8) |
                     quint32(haldLevel(b));
        }
    }
    return image;
}

bool Lut3D::fromHaldImage(const QImage& image)
{
    if (!isHaldImage(image)) {
        resize(kHaldLevels);
        return false;
    }
    const QImage hald = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    const int side = hald.width();
    const int level = standardHaldLevel(side);
    // 512 is level 8 and the program's layout at once: the two readings are the same. 4096 is
    // level 16 or blocks of 8, told by how the whole picture changes from pixel to pixel.
    if (level && (side % kHaldSide != 0 || !blockLayout(hald, side / kHaldSide, level)))
        return fromStandardHald(hald, level);
    // Every point is read from the image, so the identity is not written first.
    setSize(kHaldLevels);
    // The points as levels serve only the AVX-512 road.
    const bool keepLevels = hasAvx512();
    if (keepLevels && m_levels.size() < kHaldLevels * kHaldLevels * kHaldLevels)
        m_levels.resize(kHaldLevels * kHaldLevels * kHaldLevels);
    const bool changed =
            readHaldBlocks(hald, side / kHaldSide, m_data.data(), keepLevels ? m_levels.data() : nullptr);
    useLevelsIfSmooth();
    return changed;
}

namespace {

// The largest difference of two levels at the same byte of a[i] and b[i], i below count, taken
// into the running byte maxima of top.
__attribute__((target("avx512f,avx512bw"))) __m512i largerSteps(__m512i top, const quint32* a, const quint32* b,
                                                                int count)
{
    for (int i = 0; i < count; i += 16) {
        const __mmask16 m = count - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (count - i)) - 1);
        const __m512i x = _mm512_maskz_loadu_epi32(m, a + i), y = _mm512_maskz_loadu_epi32(m, b + i);
        top = _mm512_max_epu8(top, _mm512_or_si512(_mm512_subs_epu8(x, y), _mm512_subs_epu8(y, x)));
    }
    return top;
}

// The largest step between neighbouring points of an n-point table: along red inside each row,
// along green between rows, along blue between planes.
__attribute__((target("avx512f,avx512bw"))) int largestStepAvx512(const quint32* p, int n)
{
    __m512i top = _mm512_setzero_si512();
    for (int row = 0; row < n * n; ++row)
        top = largerSteps(top, p + row * n, p + row * n + 1, n - 1);
    for (int b = 0; b < n; ++b)
        top = largerSteps(top, p + b * n * n, p + b * n * n + n, n * (n - 1));
    top = largerSteps(top, p, p + n * n, n * n * (n - 1));
    alignas(64) uchar bytes[64];
    _mm512_store_si512(bytes, top);
    return *std::max_element(bytes, bytes + 64);
}

} // namespace

// Only the AVX-512 road maps from the levels, so only there is the table looked at.
void Lut3D::useLevelsIfSmooth()
{
    const int n = m_size;
    const bool possible = n >= 2 && !m_shaped && m_levels.size() >= n * n * n && hasAvx512();
    m_levelsState.storeRelaxed(possible ? LevelsUnchecked : LevelsUnused);
}

bool Lut3D::levelsUsable() const
{
    int state = m_levelsState.loadAcquire();
    if (state == LevelsUnchecked) {
        // Threads that meet it at once each find the same answer.
        state = largestStepAvx512(m_levels.constData(), m_size) <= kMaxLevelStep ? LevelsUsable : LevelsUnused;
        m_levelsState.storeRelease(state);
    }
    return state == LevelsUsable;
}

bool Lut3D::mapsInIntegers() const
{
    return levelsUsable();
}

bool Lut3D::fromStandardHald(const QImage& hald, int level)
{
    const int levels = level * level;
    // Above 68 levels a side the table takes every s-th level when some s gives at least 33
    // points, else 64 points between the levels.
    int n = levels;
    if (n > MaxSize) {
        n = 0;
        for (int step = 2; step < levels && !n; ++step) {
            if ((levels - 1) % step == 0 && (levels - 1) / step + 1 <= MaxSize)
                n = (levels - 1) / step + 1;
        }
        if (n < 33)
            n = kHaldLevels;
    }
    setSize(n);
    const int side = hald.width();
    const auto identityLevel = [levels](int i) { return (i * 255 * 2 + levels - 1) / (2 * (levels - 1)); };
    bool changed = false;
    const uchar* bits = hald.constBits();
    const qsizetype stride = hald.bytesPerLine();
    // Entry (r, g, b) of the picture, red fastest, one pixel each.
    const auto entry = [&](int r, int g, int b) {
        const qint64 index = r + qint64(levels) * (g + qint64(levels) * b);
        const quint32 p = reinterpret_cast<const quint32*>(bits + (index / side) * stride)[index % side];
        const int pr = int((p >> 16) & 0xff), pg = int((p >> 8) & 0xff), pb = int(p & 0xff);
        changed |= pr != identityLevel(r) || pg != identityLevel(g) || pb != identityLevel(b);
        return std::array<float, 3>{pr / 255.0f, pg / 255.0f, pb / 255.0f};
    };
    struct Place {
        int low, high;
        float fraction;
    };
    std::vector<Place> places(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double at = double(i) * (levels - 1) / (n - 1);
        const int low = std::min(int(at), levels - 1);
        places[size_t(i)] = {low, std::min(low + 1, levels - 1), float(at - low)};
    }
    float* point = m_data.data();
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r, point += 4) {
                const Place& R = places[size_t(r)];
                const Place& G = places[size_t(g)];
                const Place& B = places[size_t(b)];
                float rgb[3] = {0, 0, 0};
                // Only the corners with a weight are read, so a level on the grid reads one pixel.
                for (int corner = 0; corner < 8; ++corner) {
                    const float wr = corner & 1 ? R.fraction : 1 - R.fraction;
                    const float wg = corner & 2 ? G.fraction : 1 - G.fraction;
                    const float wb = corner & 4 ? B.fraction : 1 - B.fraction;
                    const float w = wr * wg * wb;
                    if (w == 0)
                        continue;
                    const auto v = entry(corner & 1 ? R.high : R.low, corner & 2 ? G.high : G.low,
                                         corner & 4 ? B.high : B.low);
                    for (int c = 0; c < 3; ++c)
                        rgb[c] += w * v[size_t(c)];
                }
                point[0] = storable(rgb[2]);
                point[1] = storable(rgb[1]);
                point[2] = storable(rgb[0]);
                point[3] = 0.0f;
            }
    return changed;
}

bool Lut3D::fromLutChart(const QImage& image)
{
    if (!isLutChart(image)) {
        resize(kHaldLevels);
        return false;
    }
    return fromHaldImage(lutChartToHaldImage(image));
}

QImage Lut3D::toHaldImage() const
{
    if (m_size < 2)
        return makeHaldImage(1);
    // Each entry is its identity pixel mapped through the table: a level v lands on the grid
    // coordinate v * scale that lookup() was given (the double product stored as float), both cut the cube along the same diagonal, and the stored values are bounded, so
    // every level rounds as lookup()'s would.
    static const QImage identity = identityHaldImage(1);
    QImage image = identity.copy();
    if (image.isNull())
        return image;
    for (int y = 0; y < kHaldSide; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        mapRow(row, row, kHaldSide);
    }
    return image;
}

bool isHaldImage(const QImage& image)
{
    return !image.isNull() && image.width() == image.height() &&
           (image.width() % kHaldSide == 0 || standardHaldLevel(image.width()) != 0);
}

bool isLutChart(const QImage& image)
{
    const int w = image.width();
    return !image.isNull() && w >= kHaldSide + 32 && (w - 32) % kHaldSide == 0 && image.height() == w + 224;
}

QImage makeHaldImage(int k)
{
    // Beyond 16 the picture would pass a gigabyte.
    return k > 16 ? QImage() : Lut3D::identityHaldImage(k);
}

namespace {

// Where the block of entry (r, g, b) lies in a chart of scale k.
inline QPoint chartBlock(int r, int g, int b, int k)
{
    const int tile = b % 8, band = b / 8;
    const int c = tile % 2 == 0 ? r : 63 - r;
    const int w = band % 2 == 0 ? g : 63 - g;
    return QPoint(16 + k * (64 * tile + c), 16 + k * (64 * band + w) + 32 * band);
}

inline void fillBlock(quint32* bits, int stride, QPoint at, int k, quint32 colour)
{
    for (int y = 0; y < k; ++y) {
        quint32* row = bits + qsizetype(at.y() + y) * stride + at.x();
        std::fill(row, row + k, colour);
    }
}

} // namespace

QImage makeLutChart(int k)
{
    if (k < 1 || k > 16)
        return QImage();
    const int w = kHaldSide * k + 32, h = w + 224;
    QImage chart(w, h, QImage::Format_ARGB32_Premultiplied);
    if (chart.isNull())
        return chart;
    chart.fill(0xff000000u);
    auto* bits = reinterpret_cast<quint32*>(chart.bits());
    const int stride = chart.bytesPerLine() / 4;
    for (int b = 0; b < kHaldLevels; ++b)
        for (int g = 0; g < kHaldLevels; ++g)
            for (int r = 0; r < kHaldLevels; ++r)
                fillBlock(bits, stride, chartBlock(r, g, b, k), k,
                          0xff000000u | (quint32(haldLevel(r)) << 16) | (quint32(haldLevel(g)) << 8) |
                                  quint32(haldLevel(b)));
    // Rows above and below each band repeat its edge rows, then every row's ends its edge pixels.
    const int bandHeight = 64 * k;
    for (int band = 0; band < 8; ++band) {
        const int top = 16 + band * (bandHeight + 32), bottom = top + bandHeight - 1;
        for (int i = 1; i <= 16; ++i) {
            std::copy(bits + qsizetype(top) * stride + 16, bits + qsizetype(top) * stride + w - 16,
                      bits + qsizetype(top - i) * stride + 16);
            std::copy(bits + qsizetype(bottom) * stride + 16, bits + qsizetype(bottom) * stride + w - 16,
                      bits + qsizetype(bottom + i) * stride + 16);
        }
    }
    for (int y = 0; y < h; ++y) {
        quint32* row = bits + qsizetype(y) * stride;
        std::fill(row, row + 16, row[16]);
        std::fill(row + w - 16, row + w, row[w - 17]);
    }
    return chart;
}

QImage lutChartToHaldImage(const QImage& input)
{
    if (!isLutChart(input))
        return QImage();
    const int k = (input.width() - 32) / kHaldSide;
    const QImage::Format f = input.format();
    const QImage chart = f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32
                                 ? input
                                 : input.convertToFormat(QImage::Format_ARGB32);
    QImage hald(kHaldSide * k, kHaldSide * k, chart.format());
    if (hald.isNull())
        return hald;
    hald.fill(0xff000000u);
    const auto* from = reinterpret_cast<const quint32*>(chart.constBits());
    const int fromStride = chart.bytesPerLine() / 4;
    auto* to = reinterpret_cast<quint32*>(hald.bits());
    const int toStride = hald.bytesPerLine() / 4;
    for (int b = 0; b < kHaldLevels; ++b)
        for (int g = 0; g < kHaldLevels; ++g)
            for (int r = 0; r < kHaldLevels; ++r) {
                const QPoint src = chartBlock(r, g, b, k);
                const int i = r + kHaldLevels * g + kHaldLevels * kHaldLevels * b;
                const int tx = k * (i % kHaldSide), ty = k * (i / kHaldSide);
                for (int y = 0; y < k; ++y) {
                    const quint32* in = from + qsizetype(src.y() + y) * fromStride + src.x();
                    std::copy(in, in + k, to + qsizetype(ty + y) * toStride + tx);
                }
            }
    return hald;
}
