#pragma once

// Raw samples lie on 0..65535; values outside are kept by the tone steps and clipped at the end.
namespace RawSample {

constexpr float kMax = 65535.0f;

inline float clip(float x)
{
    if (x > kMax)
        x = kMax;
    return x > 0.0f ? x : 0.0f;
}

inline bool inRange(float x)
{
    return x >= 0.0f && x <= kMax;
}

} // namespace RawSample
