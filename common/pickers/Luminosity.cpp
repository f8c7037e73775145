/*
 * Adds one equal offset to all channels to reach the target weighted sum, then pulls channels that
 * left 0..1 towards that sum. Pure red with lum 128 becomes 1.202, 0.202, 0.202 after the offset
 * and ends as 255, 74, 74.
 */
#include "common/pickers/Luminosity.h"

#include <algorithm>
#include <cmath>

namespace {

int nearestByte(float v)
{
    // Bounds are tested while still a float, so the cast never sees a value outside int.
    const float n = std::floor(v * 255.0f + 0.5f);
    return n <= 0.0f ? 0 : (n >= 255.0f ? 255 : int(n));
}

} // namespace

void setLuminosity(int& red, int& green, int& blue, int lum)
{
    float c[3] = {red / 255.0f, green / 255.0f, blue / 255.0f};
    const float d = lum / 255.0f - (0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]);
    for (float& v : c)
        v += d;
    const float l = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    const float n = std::min({c[0], c[1], c[2]});
    const float x = std::max({c[0], c[1], c[2]});
    // The guards keep a target outside 0..255 from dividing by zero.
    if (n < 0.0f && l - n > 0.0f) {
        for (float& v : c)
            v = l + (v - l) * l / (l - n);
    }
    if (x > 1.0f && x - l > 0.0f) {
        for (float& v : c)
            v = l + (v - l) * (1.0f - l) / (x - l);
    }
    red = nearestByte(c[0]);
    green = nearestByte(c[1]);
    blue = nearestByte(c[2]);
}
