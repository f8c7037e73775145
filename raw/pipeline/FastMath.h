#pragma once

#include <sleef.h>

// Single-precision e^x and ln x of the pixel paths (SLEEF, 1 ulp). fastExpf gives 0 at or below
// -104, so a power of 0 taken as fastExpf(k * fastLogf(0)) is 0; fastLogf gives -inf for 0 and
// NaN for a negative or NaN input.
inline float fastExpf(float x)
{
    return Sleef_expf_u10(x);
}

inline float fastLogf(float x)
{
    return Sleef_logf_u10(x);
}

// x^k as fastExpf(k ln x): 0 for x = 0 and k > 0, NaN for a negative base.
inline float fastPowf(float x, float k)
{
    return fastExpf(k * fastLogf(x));
}
