#include "raw/color/Color.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kKappa = 903.2962962962963;

struct Tables {
    Tables()
    {
        srgb.allocate(65536, LookupTable::ClipBelow | LookupTable::ClipAbove, false);
        labF.allocate(65536, LookupTable::ClipBelow, false);
        labL.allocate(65536, LookupTable::ClipBelow, false);
        for (int i = 0; i < 65536; ++i) {
            const double x = i / 65535.0;
            const double e = x <= 0.00304 ? 12.9231 * x : 1.055 * std::exp(std::log(x) / 2.4) - 0.055;
            // Stored on 0..1 first, then scaled in single precision.
            srgb[i] = float(e) * 65535.0f;
            const double c = std::cbrt(x);
            labF[i] = float(i > 580 ? 327.68 * c : 327.68 * (kKappa * x + 16.0) / 116.0);
            labL[i] = float(i > 580 ? 327.68 * (116.0 * c - 16.0) : 327.68 * kKappa * x);
        }
    }

    LookupTable srgb;
    LookupTable labF;
    LookupTable labL;
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

inline float labPivot(float v)
{
    if (std::isnan(v))
        return 0.0f;
    if (v < 0.0f)
        return float(((double(v) * kKappa / 65535.0) + 16.0) / 116.0 * 327.68);
    if (v > 65535.0f)
        return std::cbrt(v / 65535.0f) * 327.68f;
    return tables().labF(v);
}

inline float lightness(float v)
{
    if (std::isnan(v))
        return 0.0f;
    if (v < 0.0f)
        return float(double(v) * kKappa / 65535.0 * 327.68);
    if (v > 65535.0f)
        return (std::cbrt(v / 65535.0f) * 116.0f - 16.0f) * 327.68f;
    return tables().labL(v);
}

inline float labInverse(float t)
{
    return t > 0.20689656f ? t * t * t : (t * 116.0f - 16.0f) * 0.0011070565f;
}

} // namespace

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

const LookupTable& Color::srgbGammaTable()
{
    return tables().srgb;
}

const LookupTable& Color::labFTable()
{
    return tables().labF;
}

const LookupTable& Color::labLTable()
{
    return tables().labL;
}
