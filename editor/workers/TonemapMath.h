#pragma once

// Float-array helpers and single-precision functions of the tone-mapping operators. Every
// array helper does nothing for n <= 0; the output may be one of the inputs.
float sumOfSquares(const float* a, int n);
void subtractArrays(const float* a, const float* b, float* out, int n);
void addScaledArray(const float* a, const float* b, float* out, int n, const float* s);
void subtractScaledArray(const float* a, const float* b, float* out, int n, const float* s);
void addScalar(const float* in, float x, float* out, int n);
void multiplyScalar(const float* in, float x, float* out, int n);

// The Laplacian pyramid's combiners: the existing value plus or minus the computed one.
float pyramidAdd(float a, float b);
float pyramidSubtract(float a, float b);

// e^x, exactly 0 for x <= -104.
float fastExp(float x);
// Natural logarithm: -inf for 0, NaN below 0, +inf for +inf.
float fastLog(float x);
// Cube root keeping the sign.
float fastCbrt(float x);
