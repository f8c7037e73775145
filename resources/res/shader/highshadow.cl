// Shadow dodge and highlight burn on the HSL lightness, as the CPU computes them: integer
// passes, and the HSL conversions in the CPU's float order without fused multiply-add.
#pragma OPENCL FP_CONTRACT OFF

#include "hsl.cl"

long passStrength(long n, int w, int alpha)
{
    return (alpha == 0 || w == 255) ? n : n * w / alpha;
}

// A pass that changes nothing fixes the value for every later, weaker pass.
int dodgePasses(int v, int amount, int w, int alpha)
{
    for (long n = amount < 0 ? -(long)amount : (long)amount; n > 0; n -= 100) {
        const long p = passStrength(n, w, alpha);
        const int t = v >= 128 ? 255 : (v * 255) >> 7;
        const int next = p >= 100 ? t : v + (int)((long)(t - v) * p / 100);
        if (next == v)
            break;
        v = next;
    }
    return v;
}

int burnPasses(int v, int amount, int w, int alpha)
{
    for (long n = amount < 0 ? -(long)amount : (long)amount; n > 0; n -= 100) {
        const long p = passStrength(n, w, alpha);
        const int t = v >= 128 ? 255 - (((255 - v) * 255) >> 7) : 0;
        const int next = p >= 100 ? t : v + (int)((long)(t - v) * p / 100);
        if (next == v)
            break;
        v = next;
    }
    return v;
}

// Works in place on src; mask holds the blurred inverted luminance in its red bytes.
__kernel void highshadow(__global uint* src, __global const uint* mask, __global const uchar* highlight,
                         __global const uchar* shadow, int width, int rows, int shadowAlpha, int highlightAlpha)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int i = y * width + x;
    const uint p = src[i];
    const int a = (int)(p >> 24);
    const int k = (int)((mask[i] >> 16) & 0xff);
    const int ws = shadow[k];
    const int wh = 255 - highlight[k];
    int h, s, l;
    rgbToHsl((int)((p >> 16) & 0xff), (int)((p >> 8) & 0xff), (int)(p & 0xff), &h, &s, &l);
    int e = l;
    if (shadowAlpha != 0) {
        const int v = dodgePasses(l, shadowAlpha, ws, a);
        e = shadowAlpha > 0 ? v : 2 * l - v;
    }
    if (highlightAlpha != 0) {
        const int v = burnPasses(e, highlightAlpha, wh, a);
        e = highlightAlpha > 0 ? v : 2 * e - v;
    }
    int r, g, b;
    hslToRgb(h, s, e, &r, &g, &b);
    r = clamp(r, 0, a);
    g = clamp(g, 0, a);
    b = clamp(b, 0, a);
    src[i] = ((uint)a << 24) | ((uint)r << 16) | ((uint)g << 8) | (uint)b;
}
