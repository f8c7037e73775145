/*
 * Small float array and scalar helpers for tone mapping, each a plain loop or a single expression
 * with no shared state.
 */
#include "editor/workers/TonemapMath.h"

#include <cmath>

float sumOfSquares(const float* a, int n)
{
    // Summing in double keeps small terms: 4096, 1, 1 gives 16777218, where a float sum would stay
    // at 16777216.
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += double(a[i]) * double(a[i]);
    return float(sum);
}

// Element-wise loops: each output reads only its own inputs, so out may alias a or b.
void subtractArrays(const float* a, const float* b, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] - b[i];
}

void addScaledArray(const float* a, const float* b, float* out, int n, const float* s)
{
    if (n <= 0)
        return;
    // Read once before the loop, so s may point into out; with n at 0 or below it is not read at
    // all.
    const float scale = *s;
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + scale * b[i];
}

void subtractScaledArray(const float* a, const float* b, float* out, int n, const float* s)
{
    if (n <= 0)
        return;
    const float scale = *s;
    for (int i = 0; i < n; ++i)
        out[i] = a[i] - scale * b[i];
}

void addScalar(const float* in, float x, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i] + x;
}

void multiplyScalar(const float* in, float x, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i] * x;
}

float pyramidAdd(float a, float b)
{
    return a + b;
}

float pyramidSubtract(float a, float b)
{
    return a - b;
}

float fastExp(float x)
{
    // At -104 the true value is already too small for a float and rounds to 0, so the shortcut
    // changes no result.
    return x <= -104.0f ? 0.0f : std::exp(x);
}

float fastLog(float x)
{
    return std::log(x);
}

float fastCbrt(float x)
{
    // Accepts negative input: -8 gives -2.
    return std::cbrt(x);
}
