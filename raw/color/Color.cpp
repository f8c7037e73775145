#include "raw/color/Color.h"

#include <sleef.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

constexpr double kKappa = 903.2962962962963;

// x^p the way the tables specify it: exp(p ln x), in double precision.
double powerOf(double x, double p)
{
    return std::exp(p * std::log(x));
}

std::mutex g_tablesMutex;
std::atomic<bool> g_tablesReady{false};

inline float labPivot(float v)
{
    if (v < 0.0f)
        return float(((double(v) * kKappa / 65535.0) + 16.0) / 116.0 * 327.68);
    if (v > 65535.0f)
        return fastCbrtf(v / 65535.0f) * 327.68f;
    if (std::isnan(v))
        return 0.0f;
    return Color::labPivotTable(v);
}

inline float lightness(float v)
{
    if (v < 0.0f)
        return float(double(v) * kKappa / 65535.0 * 327.68);
    if (v > 65535.0f)
        return (fastCbrtf(v / 65535.0f) * 116.0f - 16.0f) * 327.68f;
    if (std::isnan(v))
        return 0.0f;
    return Color::lightnessTable(v);
}

inline float labInverse(float t)
{
    return t > 0.20689656f ? t * t * t : (t * 116.0f - 16.0f) * 0.0011070565f;
}

inline void fixedMatrix(float u, float v, float w, float& o0, float& o1, float& o2, const double (&m)[3][3])
{
    o0 = float(m[0][0] * double(u) + m[0][1] * double(v) + m[0][2] * double(w));
    o1 = float(m[1][0] * double(u) + m[1][1] * double(v) + m[1][2] * double(w));
    o2 = float(m[2][0] * double(u) + m[2][1] * double(v) + m[2][2] * double(w));
}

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

void Color::labToXyz(float L, float a, float b, float& x, float& y, float& z)
{
    const float l = L / 327.68f;
    const float fy = l * 0.00862069f + 0.13793103f;
    const float fx = (a / 327.68f) * 0.002f + fy;
    const float fz = fy - (b / 327.68f) * 0.005f;
    x = labInverse(fx) * 65535.0f * 0.9642f;
    z = labInverse(fz) * 65535.0f * 0.8249f;
    y = l > 8.0f ? fy * 65535.0f * fy * fy : float(double(l) * 65535.0 / kKappa);
}

void Color::transformByMatrix(float x, float y, float z, float& out0, float& out1, float& out2, const Matrix3x3& m)
{
    out0 = float(double(x) * m[0][0] + double(y) * m[0][1] + double(z) * m[0][2]);
    out1 = float(double(x) * m[1][0] + double(y) * m[1][1] + double(z) * m[1][2]);
    out2 = float(double(x) * m[2][0] + double(y) * m[2][1] + double(z) * m[2][2]);
}

void Color::transformByMatrix(float x, float y, float z, float& out0, float& out1, float& out2, const double* m)
{
    out0 = float(double(x) * m[0] + double(y) * m[1] + double(z) * m[2]);
    out1 = float(double(x) * m[3] + double(y) * m[4] + double(z) * m[5]);
    out2 = float(double(x) * m[6] + double(y) * m[7] + double(z) * m[8]);
}

void Color::rgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    const double R = r / 65535.0, G = g / 65535.0, B = b / 65535.0;
    const double mx = std::max(R, std::max(G, B));
    const double mn = std::min(R, std::min(G, B));
    h = 0.0f;
    v = float(mx);
    const double delta = mx - mn;
    if (delta > -0.00001 && delta < 0.00001) {
        s = 0.0f;
        return;
    }
    s = float(delta / (mx == 0.0 ? 1.0 : mx));
    double hue = 0.0;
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

void Color::rgbToLabArray(const float* R, const float* G, const float* B, float* L, float* a, float* b,
                          const Matrix3x3f& m, int count)
{
    if (count <= 0)
        return;
    initOnce();
    for (int k = 0; k < count; ++k) {
        const float x = m[0][0] * R[k] + m[0][1] * G[k] + m[0][2] * B[k];
        const float y = m[1][0] * R[k] + m[1][1] * G[k] + m[1][2] * B[k];
        const float z = m[2][0] * R[k] + m[2][1] * G[k] + m[2][2] * B[k];
        const float fx = labPivot(x);
        const float fy = labPivot(y);
        const float fz = labPivot(z);
        L[k] = lightness(y);
        a[k] = (fx - fy) * 500.0f;
        b[k] = (fy - fz) * 200.0f;
    }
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

void Color::gammaCurveParameters(double exponent, double slope, GammaCurveParameters& out)
{
    double g0 = slope >= 1.0 ? 0.0 : 1.0;
    double g1 = slope >= 1.0 ? 1.0 : 0.0;
    double m = 0.0;
    double breakLinear = 0.0;
    double offset = 0.0;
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
