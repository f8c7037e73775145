// Blend modes of the colour utilities, pixel for pixel as the CPU computes them: no fused
// multiply-add, and every float expression evaluated in the CPU's order.
#pragma OPENCL FP_CONTRACT OFF

int separable(int mode, int b, int t)
{
    switch (mode) {
    case 0: return t;
    case 1: return 255 - (((255 - b) * (255 - t)) >> 8);
    case 2: return (b * t) >> 8;
    case 3: return b < 128 ? (b * t) >> 7 : 255 - (((255 - b) * (255 - t)) >> 7);
    case 4: return t < 128 ? (b * t) >> 7 : 255 - (((255 - b) * (255 - t)) >> 7);
    case 5: return min(255, b + t);
    case 6: return max(0, b + t - 256);
    case 7: return max(b, t);
    case 8: return min(b, t);
    case 9: return (b + t) >> 1;
    case 10: return abs(b - t);
    case 11: return 255 - abs(255 - b - t);
    case 12: return t == 0 ? 0 : max(0, 255 + 255 * (b - 255) / t);
    case 13: return t == 255 ? 255 : min(255, 255 * b / (255 - t));
    case 14: return b + t - ((b * t) >> 7);
    case 15: return b ^ t;
    case 16: {
        const int m = (b * t) >> 8;
        const int k = 255 - (((255 - b) * (255 - t)) >> 8);
        return m + (((k - m) * b) >> 8);
    }
    case 17: return clamp(b + 2 * t - 256, 0, 255);
    case 18:
        if (t < 128)
            return t == 0 ? 0 : max(0, 255 + 255 * (b - 255) / (2 * t));
        return t == 255 ? 255 : min(255, 255 * b / (511 - 2 * t));
    case 19: return b + t > 255 ? 255 : 0;
    case 20: return t < 128 ? min(b, 2 * t) : max(b, 2 * t - 256);
    default: return b;
    }
}

int luminance(int r, int g, int b)
{
    const float v = 0.3f * (float)r + 0.59f * (float)g + 0.11f * (float)b;
    return (int)floor(v + 0.5f);
}

int nearestByte(float v)
{
    const float n = floor(v * 255.0f + 0.5f);
    return n <= 0.0f ? 0 : (n >= 255.0f ? 255 : (int)n);
}

float min3f(float a, float b, float c)
{
    const float m = b < a ? b : a;
    return c < m ? c : m;
}

float max3f(float a, float b, float c)
{
    const float m = a < b ? b : a;
    return m < c ? c : m;
}

void setLum(int* r, int* g, int* b, int lum)
{
    float c0 = (float)*r / 255.0f, c1 = (float)*g / 255.0f, c2 = (float)*b / 255.0f;
    const float d = (float)lum / 255.0f - (0.3f * c0 + 0.59f * c1 + 0.11f * c2);
    c0 += d;
    c1 += d;
    c2 += d;
    const float l = 0.3f * c0 + 0.59f * c1 + 0.11f * c2;
    const float n = min3f(c0, c1, c2);
    const float x = max3f(c0, c1, c2);
    if (n < 0.0f && l - n > 0.0f) {
        c0 = l + (c0 - l) * l / (l - n);
        c1 = l + (c1 - l) * l / (l - n);
        c2 = l + (c2 - l) * l / (l - n);
    }
    if (x > 1.0f && x - l > 0.0f) {
        c0 = l + (c0 - l) * (1.0f - l) / (x - l);
        c1 = l + (c1 - l) * (1.0f - l) / (x - l);
        c2 = l + (c2 - l) * (1.0f - l) / (x - l);
    }
    *r = nearestByte(c0);
    *g = nearestByte(c1);
    *b = nearestByte(c2);
}

int sat(int r, int g, int b)
{
    return max(max(r, g), b) - min(min(r, g), b);
}

// The smallest channel becomes 0, the largest s, the middle one keeps its place between them.
void setSat(int* r, int* g, int* b, int s)
{
    int* lo = r;
    int* mid = g;
    int* hi = b;
    int* t;
    if (*mid < *lo) { t = lo; lo = mid; mid = t; }
    if (*hi < *mid) { t = mid; mid = hi; hi = t; }
    if (*mid < *lo) { t = lo; lo = mid; mid = t; }
    if (*hi > *lo) {
        *mid = (*mid - *lo) * s / (*hi - *lo);
        *hi = s;
    } else {
        *mid = 0;
        *hi = 0;
    }
    *lo = 0;
}

uint blendPixel(uint base, uint top, int mode, int opacity)
{
    if (opacity <= 0)
        return base;
    const int ba = (int)(base >> 24), br = (int)((base >> 16) & 0xff), bg = (int)((base >> 8) & 0xff),
              bb = (int)(base & 0xff);
    const int ta = (int)(top >> 24), tr = (int)((top >> 16) & 0xff), tg = (int)((top >> 8) & 0xff),
              tb = (int)(top & 0xff);
    int vr, vg, vb;
    if (mode >= 21 && mode <= 24) {
        int lum;
        if (mode == 21) {
            vr = tr; vg = tg; vb = tb;
            setSat(&vr, &vg, &vb, sat(br, bg, bb));
            lum = luminance(br, bg, bb);
        } else if (mode == 22) {
            vr = br; vg = bg; vb = bb;
            setSat(&vr, &vg, &vb, sat(tr, tg, tb));
            lum = luminance(br, bg, bb);
        } else if (mode == 23) {
            vr = tr; vg = tg; vb = tb;
            lum = luminance(br, bg, bb);
        } else {
            vr = br; vg = bg; vb = bb;
            lum = luminance(tr, tg, tb);
        }
        setLum(&vr, &vg, &vb, lum);
    } else {
        vr = separable(mode, br, tr);
        vg = separable(mode, bg, tg);
        vb = separable(mode, bb, tb);
    }
    int p = opacity;
    if (ba != 0 && ta != 255)
        p = ta * p / ba;
    int r, g, b;
    if (p >= 100) {
        r = vr; g = vg; b = vb;
    } else {
        r = br + (vr - br) * p / 100;
        g = bg + (vg - bg) * p / 100;
        b = bb + (vb - bb) * p / 100;
    }
    return ((uint)ba << 24) | ((uint)(r & 0xff) << 16) | ((uint)(g & 0xff) << 8) | (uint)(b & 0xff);
}

uint clampToAlpha(uint p)
{
    const uint a = p >> 24;
    return (a << 24) | (min((p >> 16) & 0xffu, a) << 16) | (min((p >> 8) & 0xffu, a) << 8) | min(p & 0xffu, a);
}

// The pattern repeats from the image origin: its row phase comes from the image row.
__kernel void blend(__global const uint* src, __global uint* dst, __global const uint* pattern, int width, int rows,
                    int patternWidth, int patternHeight, int realOffset, int mode, int opacity)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int i = y * width + x;
    const uint top = pattern[((realOffset + y) % patternHeight) * patternWidth + x % patternWidth];
    dst[i] = clampToAlpha(blendPixel(src[i], top, mode, opacity));
}

// The bloom layer already in the destination is the top, the source the base.
__kernel void blendbloom(__global const uint* src, __global uint* dst, int width, int rows, int mode, int opacity)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int i = y * width + x;
    dst[i] = clampToAlpha(blendPixel(src[i], dst[i], mode, opacity));
}
