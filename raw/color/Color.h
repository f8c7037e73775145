#pragma once

#include "raw/color/LookupTable.h"
#include "raw/color/Matrix3x3.h"

// The parameters of a gamma curve with a linear toe: y = slope x up to breakLinear, then
// (1 + offset) x^exponent - offset, on 0..1.
struct GammaCurveParameters {
    double exponent = 0.0;
    double slope = 0.0;
    double breakEncoded = 0.0;
    double breakLinear = 0.0;
    double offset = 0.0;
    double inverseAreaMinusOne = 0.0;
    double reserved = 0.0;
};

// The single-precision cube root (SLEEF, 1 ulp).
float fastCbrtf(float x);

// The raw engine's colour arithmetic. Samples are floats on 0..65535; Lab is scaled by 327.68
// (L 100 is 32768); hue, saturation and value lie in 0..1. The six tables are filled by init
// (once, at engine start; the accessors below fill them on first use) and read-only afterwards.
class Color {
public:
    // Fills the six tables; a second call rebuilds them (nothing may read them meanwhile).
    static void init();
    // init, once per process, thread-safe; every reader of the tables goes through it first.
    static void initOnce();

    // Lab pivot f(i / 65535) x 327.68, clipped below.
    static LookupTable labPivotTable;
    // Lightness L* of Y = i / 65535, x 327.68, clipped below.
    static LookupTable lightnessTable;
    // sRGB encoding of i / 65535 on 0..1, and on 0..65535.
    static LookupTable srgbEncodeUnitTable;
    static LookupTable srgbEncodeTable;
    // A view of srgbEncodeTable clipped below and above; owns nothing.
    static LookupTable srgbEncodeClipTable;
    // sRGB decoding of i / 65535, x 65535.
    static LookupTable srgbDecodeTable;

    static const LookupTable& getSrgbDecodeTable();

    // Engine Lab to XYZ with the D50 white 0.9642, 1, 0.8249.
    static void labToXyz(float L, float a, float b, float& x, float& y, float& z);
    // out = m x (x, y, z) in double precision, rounded to float.
    static void transformByMatrix(float x, float y, float z, float& out0, float& out1, float& out2,
                                  const Matrix3x3& m);
    // The same with the matrix as nine doubles, row-major.
    static void transformByMatrix(float x, float y, float z, float& out0, float& out1, float& out2,
                                  const double* m);
    // The fixed D50 matrices: ZudPhoto RGB to and from XYZ, XYZ to linear sRGB.
    static void zudPhotoToXyz(float r, float g, float b, float& x, float& y, float& z);
    static void xyzToZudPhoto(float x, float y, float z, float& r, float& g, float& b);
    static void xyzToSrgb(float x, float y, float z, float& r, float& g, float& b);
    static void rgbToHsv(float r, float g, float b, float& h, float& s, float& v);
    static void hsvToRgb(float h, float s, float v, float& r, float& g, float& b);
    // count samples of R, G, B through m (which already divides X and Z by the white) to Lab.
    static void rgbToLabArray(const float* R, const float* G, const float* B, float* L, float* a, float* b,
                              const Matrix3x3f& m, int count);
    // Solves the join of the linear toe and the power part for an exponent and a slope.
    static void gammaCurveParameters(double exponent, double slope, GammaCurveParameters& out);

    // The tables through initOnce, for the kernels.
    // 65535 x the sRGB encoding of i / 65535, clipped below and above (srgbEncodeClipTable).
    static const LookupTable& srgbGammaTable();
    // labPivotTable.
    static const LookupTable& labFTable();
    // lightnessTable.
    static const LookupTable& labLTable();

private:
    static float labInverse(float t) { return t > 0.20689656f ? t * t * t : (t * 116.0f - 16.0f) * 0.0011070565f; }
};

// Inline: the kernels call these once a pixel.
inline void Color::labToXyz(float L, float a, float b, float& x, float& y, float& z)
{
    const float l = L / 327.68f;
    const float fy = l * 0.00862069f + 0.13793103f;
    const float fx = (a / 327.68f) * 0.002f + fy;
    const float fz = fy - (b / 327.68f) * 0.005f;
    x = labInverse(fx) * 65535.0f * 0.9642f;
    z = labInverse(fz) * 65535.0f * 0.8249f;
    // 903.29... is the CIE kappa, 24389 / 27.
    y = l > 8.0f ? fy * 65535.0f * fy * fy : float(double(l) * 65535.0 / 903.2962962962963);
}

inline void Color::transformByMatrix(float x, float y, float z, float& out0, float& out1, float& out2,
                                     const Matrix3x3& m)
{
    out0 = float(double(x) * m[0][0] + double(y) * m[0][1] + double(z) * m[0][2]);
    out1 = float(double(x) * m[1][0] + double(y) * m[1][1] + double(z) * m[1][2]);
    out2 = float(double(x) * m[2][0] + double(y) * m[2][1] + double(z) * m[2][2]);
}

inline void Color::transformByMatrix(float x, float y, float z, float& out0, float& out1, float& out2,
                                     const double* m)
{
    out0 = float(double(x) * m[0] + double(y) * m[1] + double(z) * m[2]);
    out1 = float(double(x) * m[3] + double(y) * m[4] + double(z) * m[5]);
    out2 = float(double(x) * m[6] + double(y) * m[7] + double(z) * m[8]);
}
