/*
 * Holds the engine's Lab and sRGB lookup tables and its conversions among RGB, XYZ, Lab and HSV,
 * plus the solver for a gamma curve with a linear toe. The tables are static and shared between
 * threads; initOnce fills them on first use, and the getters and rgbToLabArray go through it
 * first. rgbToLabArray runs an eight-wide AVX2 loop where the processor has it and finishes with
 * labPixel, which also takes the out-of-range steps. Channels run 0..65535 and Lab is scaled by
 * 327.68, so white has L = 32768.
 */
#include "raw/color/Color.h"

#include <sleef.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DMX_HAVE_X86 1
#endif

namespace {

constexpr double kKappa = 903.2962962962963;

// x^p the way the tables specify it: exp(p ln x), in double precision.
double powerOf(double x, double p)
{
    return std::exp(p * std::log(x));
}

// Serialises the first fill. The flag is set after the last table is written, so a thread that
// reads it as true with acquire sees complete tables.
std::mutex g_tablesMutex;
std::atomic<bool> g_tablesReady{false};

// The table entry interpolated at v on 0..65535, as LookupTable does it without its range tests.
inline float tableAt(const float* t, float v)
{
    // Capping the index at 65534 keeps t[i + 1] inside the 65536 entries: v = 65535 reads entries
    // 65534 and 65535 with a weight of 1.
    const int i = v > 65534.0f ? 65534 : int(v);
    return t[i] + (t[i + 1] - t[i]) * (v - float(i));
}

// The f of the Lab formula times 327.68, with 65535 as the white. Negative values extend the
// straight toe and larger ones take the cube root directly, so highlights above white are not cut
// off.
inline float labPivot(const float* table, float v)
{
    if (v < 0.0f)
        return float(((double(v) * kKappa / 65535.0) + 16.0) / 116.0 * 327.68);
    if (v > 65535.0f)
        return fastCbrtf(v / 65535.0f) * 327.68f;
    // NaN fails both comparisons above and must stop here: converting it to an int in tableAt is
    // undefined.
    if (std::isnan(v))
        return 0.0f;
    return tableAt(table, v);
}

inline float lightness(const float* table, float v)
{
    if (v < 0.0f)
        return float(double(v) * kKappa / 65535.0 * 327.68);
    if (v > 65535.0f)
        return (fastCbrtf(v / 65535.0f) * 116.0f - 16.0f) * 327.68f;
    if (std::isnan(v))
        return 0.0f;
    return tableAt(table, v);
}

// One pixel of rgbToLabArray; every road gives exactly these bits.
inline void labPixel(const float* pivot, const float* light, float r, float g, float bl, const Matrix3x3f& m,
                     float& L, float& a, float& b)
{
    const float x = m[0][0] * r + m[0][1] * g + m[0][2] * bl;
    const float y = m[1][0] * r + m[1][1] * g + m[1][2] * bl;
    const float z = m[2][0] * r + m[2][1] * g + m[2][2] * bl;
    const float fx = labPivot(pivot, x);
    const float fy = labPivot(pivot, y);
    const float fz = labPivot(pivot, z);
    L = lightness(light, y);
    a = (fx - fy) * 500.0f;
    b = (fy - fz) * 200.0f;
}

#ifdef DMX_HAVE_X86
bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// The table road for eight values known to lie on 0..65535.
__attribute__((target("avx2"))) inline __m256 tableAt8(const float* t, __m256 v)
{
    const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(v), _mm256_set1_epi32(65534));
    const __m256 lo = _mm256_i32gather_ps(t, i, 4);
    const __m256 hi = _mm256_i32gather_ps(t + 1, i, 4);
    return _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), _mm256_sub_ps(v, _mm256_cvtepi32_ps(i))));
}

// Lanes outside 0..65535, NaN included.
__attribute__((target("avx2"))) inline __m256 outside8(__m256 v)
{
    // Ordered comparisons are false for NaN, so after the inversion a NaN lane counts as outside.
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ),
                                        _mm256_cmp_ps(v, _mm256_set1_ps(65535.0f), _CMP_LE_OQ));
    return _mm256_xor_ps(inside, _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
}

// Eight pixels a step with the multiplies and adds of labPixel in its order; a step with any
// value outside the tables' range goes through labPixel. Returns where it stopped.
__attribute__((target("avx2"))) int labArrayAvx2(const float* pivot, const float* light, const float* R,
                                                 const float* G, const float* B, float* L, float* a, float* b,
                                                 const Matrix3x3f& m, int count)
{
    const __m256 m00 = _mm256_set1_ps(m[0][0]), m01 = _mm256_set1_ps(m[0][1]), m02 = _mm256_set1_ps(m[0][2]);
    const __m256 m10 = _mm256_set1_ps(m[1][0]), m11 = _mm256_set1_ps(m[1][1]), m12 = _mm256_set1_ps(m[1][2]);
    const __m256 m20 = _mm256_set1_ps(m[2][0]), m21 = _mm256_set1_ps(m[2][1]), m22 = _mm256_set1_ps(m[2][2]);
    const __m256 k500 = _mm256_set1_ps(500.0f), k200 = _mm256_set1_ps(200.0f);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256 r = _mm256_loadu_ps(R + k), g = _mm256_loadu_ps(G + k), bl = _mm256_loadu_ps(B + k);
        // Multiplies and adds stay separate, since a fused multiply-add rounds once and could
        // change the last bits against labPixel.
        const __m256 x = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m00, r), _mm256_mul_ps(m01, g)), _mm256_mul_ps(m02, bl));
        const __m256 y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m10, r), _mm256_mul_ps(m11, g)), _mm256_mul_ps(m12, bl));
        const __m256 z = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m20, r), _mm256_mul_ps(m21, g)), _mm256_mul_ps(m22, bl));
        const __m256 out = _mm256_or_ps(_mm256_or_ps(outside8(x), outside8(y)), outside8(z));
        if (!_mm256_testz_ps(out, out)) {
            for (int j = k; j < k + 8; ++j)
                labPixel(pivot, light, R[j], G[j], B[j], m, L[j], a[j], b[j]);
            continue;
        }
        const __m256 fx = tableAt8(pivot, x);
        const __m256 fy = tableAt8(pivot, y);
        const __m256 fz = tableAt8(pivot, z);
        _mm256_storeu_ps(L + k, tableAt8(light, y));
        _mm256_storeu_ps(a + k, _mm256_mul_ps(_mm256_sub_ps(fx, fy), k500));
        _mm256_storeu_ps(b + k, _mm256_mul_ps(_mm256_sub_ps(fy, fz), k200));
    }
    // A multiple of 8: for count = 20 it is 16, and the caller does the last four pixels.
    return k;
}
#endif

inline void fixedMatrix(float u, float v, float w, float& o0, float& o1, float& o2, const double (&m)[3][3])
{
    o0 = float(m[0][0] * double(u) + m[0][1] * double(v) + m[0][2] * double(w));
    o1 = float(m[1][0] * double(u) + m[1][1] * double(v) + m[1][2] * double(w));
    o2 = float(m[2][0] * double(u) + m[2][1] * double(v) + m[2][2] * double(w));
}

// r = g = b = 1 gives X 0.96422, Y 1, Z 0.82521, the D50 white; kXyzToSrgb takes that same white
// to 1, 1, 1, so no adaptation step is needed between them.
constexpr double kZudPhotoToXyz[3][3] = {{0.7976749, 0.1351917, 0.0313534},
                                         {0.2880402, 0.7118741, 0.0000857},
                                         {0.0, 0.0, 0.82521}};
constexpr double kXyzToZudPhoto[3][3] = {{1.3459433, -0.2556075, -0.0511118},
                                         {-0.5445989, 1.5081673, 0.0205351},
                                         {0.0, 0.0, 1.2118128}};
constexpr double kXyzToSrgb[3][3] = {{3.1338561, -1.6168667, -0.4906146},
                                     {-0.9787684, 1.9161415, 0.033454},
                                     {0.0719453, -0.2289914, 1.4052427}};

} // namespace

LookupTable Color::labPivotTable;
LookupTable Color::lightnessTable;
LookupTable Color::srgbEncodeUnitTable;
LookupTable Color::srgbEncodeTable;
LookupTable Color::srgbEncodeClipTable;
LookupTable Color::srgbDecodeTable;

float fastCbrtf(float x)
{
    return Sleef_cbrtf_u10(x);
}

// Takes no lock of its own, so a direct call must not run while other threads may read or fill the
// tables. Nor may it call anything that goes through initOnce, which holds the mutex while this
// runs and would deadlock.
void Color::init()
{
    constexpr int kSize = 65536;
    labPivotTable.allocate(kSize, LookupTable::ClipBelow, false);
    lightnessTable.allocate(kSize, LookupTable::ClipBelow, false);
    srgbDecodeTable.allocate(kSize, 0, false);
    srgbEncodeTable.allocate(kSize, 0, false);
    srgbEncodeUnitTable.allocate(kSize, 0, false);

    for (int i = 0; i < kSize; ++i) {
        const double x = i / 65535.0;
        // The toe ends at x = 216 / 24389, which is 580.4 on this scale, so 580 is the last linear
        // entry. Both parts are near 0.207 there before the scaling, which keeps the table free of
        // a visible step.
        labPivotTable[i] = float(i <= 580 ? ((i * kKappa / 65535.0) + 16.0) / 116.0 * 327.68
                                          : powerOf(x, 1.0 / 3.0) * 327.68);
    }
    for (int i = 0; i < kSize; ++i) {
        const double x = i / 65535.0;
        lightnessTable[i] = float(i <= 580 ? i * kKappa / 65535.0 * 327.68
                                           : (116.0 * powerOf(x, 1.0 / 3.0) - 16.0) * 327.68);
    }
    for (int i = 0; i < kSize; ++i) {
        const double x = i / 65535.0;
        // Linear up to entry 199, as 0.00304 * 65535 is 199.2. The encoded value at that limit,
        // 0.00304 * 12.9231 = 0.039286, is the threshold of the decoding table below.
        const float e = float(x <= 0.00304 ? 12.9231 * x : 1.055 * powerOf(x, 1.0 / 2.4) - 0.055);
        srgbEncodeUnitTable[i] = e;
        srgbEncodeTable[i] = e;
    }
    for (int i = 0; i < kSize; ++i)
        srgbEncodeTable[i] *= 65535.0f;
    srgbEncodeClipTable.share(srgbEncodeTable, LookupTable::ClipBelow | LookupTable::ClipAbove);
    for (int i = 0; i < kSize; ++i) {
        const double x = i / 65535.0;
        srgbDecodeTable[i] = float(x <= 0.039286 ? x / 12.9231 : powerOf((x + 0.055) / 1.055, 2.4));
    }
    for (int i = 0; i < kSize; ++i)
        srgbDecodeTable[i] *= 65535.0f;
    // An explicit init counts as the one initOnce would make.
    g_tablesReady.store(true, std::memory_order_release);
}

void Color::initOnce()
{
    if (g_tablesReady.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(g_tablesMutex);
    if (!g_tablesReady.load(std::memory_order_relaxed))
        init();
}

const LookupTable& Color::getSrgbDecodeTable()
{
    initOnce();
    return srgbDecodeTable;
}

void Color::rgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    const double R = r / 65535.0, G = g / 65535.0, B = b / 65535.0;
    const double mx = std::max(R, std::max(G, B));
    const double mn = std::min(R, std::min(G, B));
    h = 0.0f;
    v = float(mx);
    const double delta = mx - mn;
    // A spread under about 0.66 of a step out of 65535 counts as grey: hue and saturation are 0,
    // and the divisions by delta below never meet a zero.
    if (delta > -0.00001 && delta < 0.00001) {
        s = 0.0f;
        return;
    }
    s = float(delta / (mx == 0.0 ? 1.0 : mx));
    double hue = 0.0;
    // mx is a copy of one channel, so the exact comparison holds. Full red with half blue gives (0
    // - 0.5) / 1 / 6 = -0.083, wrapped to 0.917.
    if (R == mx)
        hue = (G - B) / delta;
    else if (G == mx)
        hue = (B - R) / delta + 2.0;
    else
        hue = (R - G) / delta + 4.0;
    h = float(hue / 6.0);
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
}

void Color::hsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    const float h6 = h * 6.0f;
    // Out-of-range hues take the default sector rather than an undefined conversion.
    const int i = std::isfinite(h6) && std::fabs(h6) < 1e6f ? int(h6) : 0;
    const float f = h6 - float(i);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    // h = 0.5 with s = v = 1 is sector 3 with f = 0, so p = 0 and q = 1 give 0, 65535, 65535. h =
    // 1 makes sector 6, which the default turns into the same red as h = 0.
    switch (i) {
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    case 5: r = v; g = p; b = q; break;
    default: r = v; g = t; b = p; break;
    }
    r *= 65535.0f;
    g *= 65535.0f;
    b *= 65535.0f;
}

// m must include the division by the white: rows that each add up to 1 take r = g = b = 65535 to x
// = y = z = 65535, hence L = 32768 and a = b = 0. Each step reads its inputs before it writes, so
// the outputs may be the input arrays themselves.
void Color::rgbToLabArray(const float* R, const float* G, const float* B, float* L, float* a, float* b,
                          const Matrix3x3f& m, int count)
{
    if (count <= 0)
        return;
    initOnce();
    const float* pivot = labPivotTable.data();
    const float* light = lightnessTable.data();
    int k = 0;
#ifdef DMX_HAVE_X86
    if (haveAvx2())
        k = labArrayAvx2(pivot, light, R, G, B, L, a, b, m, count);
#endif
    for (; k < count; ++k)
        labPixel(pivot, light, R[k], G[k], B[k], m, L[k], a[k], b[k]);
}

void Color::zudPhotoToXyz(float r, float g, float b, float& x, float& y, float& z)
{
    fixedMatrix(r, g, b, x, y, z, kZudPhotoToXyz);
}

void Color::xyzToZudPhoto(float x, float y, float z, float& r, float& g, float& b)
{
    fixedMatrix(x, y, z, r, g, b, kXyzToZudPhoto);
}

void Color::xyzToSrgb(float x, float y, float z, float& r, float& g, float& b)
{
    fixedMatrix(x, y, z, r, g, b, kXyzToSrgb);
}

// The curve is slope * x up to breakLinear and (1 + offset) * x^exponent - offset above it.
// Exponent 0.45 with slope 4.5 gives breakEncoded about 0.081, breakLinear 0.018 and offset 0.099.
void Color::gammaCurveParameters(double exponent, double slope, GammaCurveParameters& out)
{
    double g0 = slope >= 1.0 ? 0.0 : 1.0;
    double g1 = slope >= 1.0 ? 1.0 : 0.0;
    double m = 0.0;
    double breakLinear = 0.0;
    double offset = 0.0;
    // The join is searched only when exponent and slope are not on the same side of 1. Otherwise m
    // stays 0 and the curve is a pure power: 0.5 for both gives area 1 / 1.5 and
    // inverseAreaMinusOne 0.5.
    if (slope != 0.0 && !((exponent - 1.0) * (slope - 1.0) > 0.0)) {
        // Bisection on the join: equal value and equal slope of the toe and the power part.
        for (int step = 0; step < 99; ++step) {
            m = (g1 + g0) * 0.5;
            const bool holds = exponent != 0.0
                ? (std::pow(m / slope, -exponent) - 1.0) / exponent - 1.0 / m > -1.0
                : slope > m / std::exp(1.0 - 1.0 / m);
            (holds ? g1 : g0) = m;
        }
    }
    const double breakEncoded = m;
    // Without a slope there is no toe: the break stays 0 rather than 0 / 0.
    breakLinear = slope != 0.0 ? m / slope : 0.0;
    if (exponent != 0.0)
        offset = (1.0 / exponent - 1.0) * m;
    // Integral of the curve over 0..1: the power part, plus the triangle under the toe, less the
    // offset. Exponent 0 means the logarithmic curve, which has its own integral.
    double area;
    if (exponent != 0.0)
        area = (1.0 - std::pow(breakLinear, exponent + 1.0)) * (offset + 1.0) / (exponent + 1.0)
            + breakLinear * breakLinear * slope * 0.5 - (1.0 - breakLinear) * offset;
    else
        area = breakLinear * breakLinear * slope * 0.5 + 1.0 - breakEncoded - breakLinear
            - (std::log(breakLinear) - 1.0) * breakEncoded * breakLinear;
    out.exponent = exponent;
    out.slope = slope;
    out.breakEncoded = breakEncoded;
    out.breakLinear = breakLinear;
    out.offset = offset;
    out.inverseAreaMinusOne = 1.0 / area - 1.0;
    out.reserved = 0.0;
}

const LookupTable& Color::srgbGammaTable()
{
    initOnce();
    return srgbEncodeClipTable;
}

const LookupTable& Color::labFTable()
{
    initOnce();
    return labPivotTable;
}

const LookupTable& Color::labLTable()
{
    initOnce();
    return lightnessTable;
}
