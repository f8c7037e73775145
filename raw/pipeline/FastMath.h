#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Single-precision e^x and ln x of the pixel paths, by SLEEF's methods written inline so the
// per-pixel powers cost no call: e^x by reduction with ln 2 in two parts, a degree-5 polynomial
// and scaling by powers of two; ln x by splitting off the exponent and an odd series in
// (m - 1) / (m + 1). fastExpf gives 0 at or below -104, so a power of 0 taken as
// fastExpf(k * fastLogf(0)) is 0; fastLogf gives -inf for 0 and NaN for a negative or NaN input.
namespace FastMathDetail {

inline float fromBits(std::int32_t i)
{
    float f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

inline std::int32_t toBits(float f)
{
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

inline float pow2i(int q)
{
    return fromBits(std::int32_t(std::uint32_t(q + 0x7f) << 23));
}

} // namespace FastMathDetail

inline float fastExpf(float x)
{
    using namespace FastMathDetail;
    if (std::isnan(x))
        return x;
    if (x < -104.0f)
        return 0.0f;
    if (x > 104.0f)
        return std::numeric_limits<float>::infinity();
    const int q = int(std::rint(x * 1.442695040888963407359924681001892137426645954152985934135449406931f));
    float s = float(q) * -0.693145751953125f + x;
    s = float(q) * -1.428606765330187045e-06f + s;
    float u = 0.000198527617612853646278381f;
    u = u * s + 0.00139304355252534151077271f;
    u = u * s + 0.00833336077630519866943359f;
    u = u * s + 0.0416664853692054748535156f;
    u = u * s + 0.166666671633720397949219f;
    u = u * s + 0.5f;
    u = s * s * u + s + 1.0f;
    // Two steps, so 2^q beyond the float exponent range still scales right.
    return u * pow2i(q >> 1) * pow2i(q - (q >> 1));
}

inline float fastLogf(float x)
{
    using namespace FastMathDetail;
    if (std::isnan(x) || x < 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f)
        return -std::numeric_limits<float>::infinity();
    if (std::isinf(x))
        return x;
    const bool subnormal = x < std::numeric_limits<float>::min();
    if (subnormal)
        x *= 18446744073709551616.0f; // 2^64
    int e = ((toBits(x * (1.0f / 0.75f)) >> 23) & 0xff) - 0x7f;
    const float m = fromBits(toBits(x) - std::int32_t(std::uint32_t(e) << 23));
    if (subnormal)
        e -= 64;
    const float r = (m - 1.0f) / (m + 1.0f);
    const float r2 = r * r;
    float t = 0.2392828464508056640625f;
    t = t * r2 + 0.28518211841583251953125f;
    t = t * r2 + 0.400005877017974853515625f;
    t = t * r2 + 0.666666686534881591796875f;
    t = t * r2 + 2.0f;
    return r * t + 0.693147180559945286226764f * float(e);
}

// x^k as fastExpf(k ln x): 0 for x = 0 and k > 0, NaN for a negative base.
inline float fastPowf(float x, float k)
{
    return fastExpf(k * fastLogf(x));
}
