#pragma once

#include "raw/color/LookupTable.h"
#include "raw/color/Matrix3x3.h"

// The raw engine's colour arithmetic. Samples are floats on 0..65535; Lab is scaled by 327.68
// (L 100 is 32768); hue, saturation and value lie in 0..1. The tables are built on first use,
// thread-safely, and read-only afterwards.
class Color {
public:
    // Engine Lab to XYZ with the D50 white 0.9642, 1, 0.8249.
    static void labToXyz(float L, float a, float b, float& x, float& y, float& z);
    // out = m x (x, y, z) in double precision, rounded to float.
    static void transformByMatrix(float x, float y, float z, float& out0, float& out1, float& out2,
                                  const Matrix3x3& m);
    // The same with the matrix as nine doubles, row-major.
    static void transformByMatrix(float x, float y, float z, float& out0, float& out1, float& out2,
                                  const double* m);
    static void rgbToHsv(float r, float g, float b, float& h, float& s, float& v);
    static void hsvToRgb(float h, float s, float v, float& r, float& g, float& b);
    // count samples of R, G, B through m (which already divides X and Z by the white) to Lab.
    static void rgbToLabArray(const float* R, const float* G, const float* B, float* L, float* a, float* b,
                              const Matrix3x3f& m, int count);

    // 65535 x the sRGB encoding of i / 65535, clipped below and above.
    static const LookupTable& srgbGammaTable();
    // The Lab pivot f(i / 65535) x 327.68, clipped below.
    static const LookupTable& labFTable();
    // The lightness L* of Y = i / 65535, x 327.68, clipped below.
    static const LookupTable& labLTable();
};
