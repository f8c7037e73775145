/*
 * Resamples images at fractional positions with a 3 x 3 window whose weights come from one shared
 * table. Each sampler first makes sure the table is filled, then turns x and y separately into
 * three indices and three weights and sums the nine products. The sum is divided by the total
 * weight, because three taps do not add up to exactly one. The table is written once and only read
 * afterwards, so bands can sample at the same time without a lock.
 */
#include "imageworker/LanczosSampling.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

float g_table[1024];
std::once_flag g_built;

void fillTable()
{
    for (int k = 0; k < 1024; ++k) {
        // Steps of 1/256 over [-2, 2): k = 512 is d = 0 and k = 640 is d = 0.5. The centre is set
        // by hand because the formula divides by d squared.
        const float d = float(k - 512) / 256.0f;
        if (d == 0.0f) {
            g_table[k] = 1.0f;
            continue;
        }
        const float pd = d * 3.1415927f;
        g_table[k] = (2.0f * std::sin(pd)) * std::sin(pd * 0.5f) / (pd * pd);
    }
}

// The tap weight at offset d; offsets outside [-2, 2) weigh nothing.
inline float weightAt(float d)
{
    // Takes the table step at or below d: 0.75 reads entry 704. The negated range test also turns
    // NaN away before the cast to int.
    const float t = d * 256.0f + 512.0f;
    if (!(t >= 0.0f && t < 1024.0f))
        return 0.0f;
    return g_table[int(t)];
}

// One mirroring at each border; the window's first index i0 - 1 and the position.
inline float mirrored(float v, int size)
{
    if (v < 1.0f)
        v = 2.0f - v;
    int i0 = int(v);
    // With size 10, 8.25 has i0 = 8 and f = 0.25; i0 becomes 20 - 5 - 8 = 7 and the result 7.75,
    // the reflection about 8.
    if (i0 + 2 >= size) {
        const float f = v - float(i0);
        i0 = 2 * size - 5 - i0;
        v = f != 0.0f ? float(i0) + (1.0f - f) : float(i0);
    }
    return v;
}

struct Window {
    int index[3];
    float weight[3];
};

// Positions one mirror does not bring back (far outside, or images under five pixels) keep
// their taps inside by clamping; NaN reads the first pixel.
inline Window window(float v, int size)
{
    Window w;
    if (!std::isfinite(v))
        v = 0.0f;
    v = std::clamp(mirrored(v, size), -4.0f, float(size) + 4.0f);
    const int i0 = int(v);
    for (int k = 0; k < 3; ++k) {
        const int i = i0 - 1 + k;
        // The weight uses the unclamped i, so a tap moved to the edge pixel keeps the weight of
        // its own distance.
        w.weight[k] = weightAt(v - float(i));
        w.index[k] = std::clamp(i, 0, size - 1);
    }
    return w;
}

template <typename Sample>
float weighted(const Sample* src, int width, int height, int channels, float x, float y, int channel)
{
    const Window wx = window(x, width), wy = window(y, height);
    float sum = 0.0f, weights = 0.0f;
    for (int j = 0; j < 3; ++j) {
        const Sample* row = src + qsizetype(wy.index[j]) * width * channels + channel;
        for (int i = 0; i < 3; ++i) {
            const float w = wx.weight[i] * wy.weight[j];
            sum += w * float(row[qsizetype(wx.index[i]) * channels]);
            weights += w;
        }
    }
    return weights != 0.0f ? sum / weights : 0.0f;
}

inline int byteOf(float v)
{
    return int(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

} // namespace

void buildLanczosTable()
{
    std::call_once(g_built, fillTable);
}

const float* lanczosTable()
{
    buildLanczosTable();
    return g_table;
}

quint16 sampleLanczos16(const quint16* src, int width, int height, int channels, float x, float y, int channel)
{
    buildLanczosTable();
    if (!src || width <= 0 || height <= 0)
        return 0;
    const float v = weighted(src, width, height, channels, x, y, channel);
    // Nearest, halves upward, for negative lobes too.
    int n;
    // The cast truncates toward zero, so a negative v is first measured from a whole number below
    // it: -0.6 gives k = -1 and n = -1 + int(0.9) = -1. The 70000 limits keep the casts inside
    // int; the final clamp brings n into 16 bits.
    if (v >= 0.0f) {
        n = v < 70000.0f ? int(v + 0.5f) : 65535;
    } else {
        const float k = v > -70000.0f ? std::trunc(v - 1.0f) : -70000.0f;
        n = int(k) + int(v - k + 0.5f);
    }
    return quint16(std::clamp(n, 0, 65535));
}

int sampleLanczos8(const uchar* src, int width, int height, int channels, float x, float y, int channel)
{
    buildLanczosTable();
    if (!src || width <= 0 || height <= 0)
        return 0;
    return byteOf(weighted(src, width, height, channels, x, y, channel));
}

quint32 sampleLanczosArgb(const quint32* src, int width, int height, float x, float y)
{
    buildLanczosTable();
    if (!src || width <= 0 || height <= 0)
        return 0;
    const Window wx = window(x, width), wy = window(y, height);
    float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float weights = 0.0f;
    for (int j = 0; j < 3; ++j) {
        const quint32* row = src + qsizetype(wy.index[j]) * width;
        for (int i = 0; i < 3; ++i) {
            const float w = wx.weight[i] * wy.weight[j];
            const quint32 p = row[wx.index[i]];
            s[0] += w * float(p & 0xff);
            s[1] += w * float((p >> 8) & 0xff);
            s[2] += w * float((p >> 16) & 0xff);
            s[3] += w * float(p >> 24);
            weights += w;
        }
    }
    if (weights == 0.0f)
        weights = 1.0f;
    return quint32(byteOf(s[0] / weights)) | quint32(byteOf(s[1] / weights)) << 8 |
           quint32(byteOf(s[2] / weights)) << 16 | quint32(byteOf(s[3] / weights)) << 24;
}

// The caller divides by the summed weights itself, and size must be at least 1 for the index clamp
// to have a range.
void lanczosAxisTaps(float v, int size, int index[3], float weight[3])
{
    buildLanczosTable();
    const Window w = window(v, size);
    for (int k = 0; k < 3; ++k) {
        index[k] = w.index[k];
        weight[k] = w.weight[k];
    }
}
