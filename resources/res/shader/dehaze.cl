// Dark-channel dehazing, step for step as the CPU computes it: no fused multiply-add, and
// every float expression in the CPU's order.
#pragma OPENCL FP_CONTRACT OFF

int toByte(float v)
{
    return v > 0.0f ? (v < 255.0f ? (int)v : 255) : 0;
}

// Mirror without repeating the edge: -1 reads 1, n reads n - 1; a length of 1 always reads 0.
int reflectIndex(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = (2 * n - 1 - (i % (2 * n))) % n;
    return i;
}

// The vertical 1/4 1/2 1/4 taps at column x of block row y, truncated as the row pass stores them.
int verticalTaps(__global const uchar* src, int width, int total, int x, int y)
{
    float s = 0.0f;
    s += 0.25f * (float)src[reflectIndex(y - 1, total) * width + x];
    s += 0.5f * (float)src[y * width + x];
    s += 0.25f * (float)src[reflectIndex(y + 1, total) * width + x];
    return (int)s;
}

// Both passes of the smoothing at once. The block holds one margin row above and below the
// piece except at the picture's edges, where mirroring inside the block is mirroring in the picture.
__kernel void gaussian(__global const uchar* src, __global uchar* dst, int width, int rows, int offset, int total,
                       float f, __local uchar* scratch)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int row = offset + y;
    const int left = verticalTaps(src, width, total, reflectIndex(x - 1, width), row);
    const int mid = verticalTaps(src, width, total, x, row);
    const int right = verticalTaps(src, width, total, reflectIndex(x + 1, width), row);
    const float v = (0.25f * (float)left + 0.5f * (float)mid + 0.25f * (float)right) * f;
    const float raw = (float)src[row * width + x];
    dst[row * width + x] = (uchar)toByte(raw < v ? raw : v);
}

// Holds smoothed values (already in dst) at or below the raw dark channel.
__kernel void smooth(__global const uchar* src, __global uchar* dst, int width, int rows, float f)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int i = y * width + x;
    const float raw = (float)src[i];
    const float scaled = (float)dst[i] * f;
    dst[i] = (uchar)toByte(scaled < raw ? scaled : raw);
}

#include "hsl.cl"

// Restoration in place: J = |(c - A) / t + A| with t = max(t0, 1 - dark * omega / A); skin hues
// are pulled back toward the input.
__kernel void dehaze(__global uint* src, __global const uchar* dark, int width, int rows, float omega, float t0,
                     int airlight, int inverse, int skintones)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows || airlight == 0)
        return;
    const int i = y * width + x;
    const uint p = src[i];
    const int alpha = (int)(p >> 24);
    const int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
    const float a = (float)airlight;
    const float q = 1.0f - (float)dark[i] * omega / a;
    const float t = t0 < q ? q : t0;
    int c[3] = {r, g, b};
    if (inverse)
        for (int k = 0; k < 3; ++k)
            c[k] = 255 - c[k];
    int out[3];
    for (int k = 0; k < 3; ++k)
        out[k] = toByte(fabs(((float)c[k] - a) / t + a));
    if (skintones) {
        int h, s, l;
        rgbToHsl(r, g, b, &h, &s, &l);
        const int f = (h + 15) % 360;
        if (f >= 1 && f <= 64) {
            float w = f <= 35 ? (float)f / 35.0f : (float)(65 - f) / 30.0f;
            w = w * (float)s / 255.0f;
            if (w > 0.0f) {
                const int keep = 100 - min((int)(w * 200.0f), 100);
                for (int k = 0; k < 3; ++k)
                    out[k] = c[k] + (out[k] - c[k]) * keep / 100;
            }
        }
    }
    if (inverse)
        for (int k = 0; k < 3; ++k)
            out[k] = 255 - out[k];
    src[i] = ((uint)alpha << 24) | ((uint)min(out[0], alpha) << 16) | ((uint)min(out[1], alpha) << 8) |
             (uint)min(out[2], alpha);
}
