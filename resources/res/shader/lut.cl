// Per-channel, grey and hue/saturation/lightness tables, pixel for pixel as the CPU computes
// them: no fused multiply-add, and every float expression evaluated in the CPU's order.
#pragma OPENCL FP_CONTRACT OFF

#include "hsl.cl"

// rgbTables and hslTables each hold three 256-entry tables one after another.
__kernel void lut(__global const uint* src, __global uint* dst, int width, int rows, int grayscale, int useRgb,
                  int useHsl, __global const uchar* rgbTables, __global const uchar* hslTables)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int i = y * width + x;
    const uint p = src[i];
    const int a = (int)(p >> 24);
    int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
    if (grayscale) {
        const int grey = (int)((float)r * 0.299f + (float)g * 0.587f + (float)b * 0.114f);
        r = g = b = grey;
    }
    if (useRgb) {
        r = rgbTables[r];
        g = rgbTables[256 + g];
        b = rgbTables[512 + b];
    }
    if (useHsl) {
        int h, s, l;
        rgbToHsl(r, g, b, &h, &s, &l);
        if (h >= 0) {
            const int k = h * 255 / 359;
            const int m = hslTables[k];
            if (m != k)
                h = m * 359 / 255;
            s = hslTables[256 + s];
            l = hslTables[512 + l];
            hslToRgb(h, s, l, &r, &g, &b);
        }
    }
    dst[i] = ((uint)a << 24) | ((uint)min(r, a) << 16) | ((uint)min(g, a) << 8) | (uint)min(b, a);
}
