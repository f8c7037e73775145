// Shadow dodge and highlight burn on the HSL lightness, as the CPU computes them: integer
// passes, and the HSL conversions in the CPU's float order without fused multiply-add.
#pragma OPENCL FP_CONTRACT OFF

int hueOf(int r, int g, int b)
{
    const int mx = max(max(r, g), b);
    const int mn = min(min(r, g), b);
    if (mx == mn)
        return -1;
    const int d = mx - mn;
    int h;
    if (r == mx) {
        h = ((g - b) * 60 + d / 2) / d;
        if (h < 0)
            h += 360;
    } else if (g == mx) {
        h = ((b - r) * 60 + d / 2) / d + 120;
    } else {
        h = ((r - g) * 60 + d / 2) / d + 240;
    }
    return h;
}

void rgbToHsl(int r, int g, int b, int* h, int* s, int* l)
{
    const int mx = max(max(r, g), b);
    const int mn = min(min(r, g), b);
    *l = (mx + mn + 1) / 2;
    if (mx == mn) {
        *h = -1;
        *s = 0;
        return;
    }
    const int d = mx - mn;
    const int sum = mx + mn;
    if (*l >= 128)
        *s = (d * 255 + (510 - sum) / 2) / (510 - sum);
    else
        *s = (d * 255 + sum / 2) / sum;
    *h = hueOf(r, g, b);
}

float hslHue(float m1, float m2, float x)
{
    if (x < 0.0f)
        x += 360.0f;
    else if (x > 360.0f)
        x -= 360.0f;
    if (x < 60.0f)
        return m1 + (m2 - m1) * x / 60.0f;
    if (x < 180.0f)
        return m2;
    if (x < 240.0f)
        return m1 + (m2 - m1) * (240.0f - x) / 60.0f;
    return m1;
}

int hslChannel(float m1, float m2, float x)
{
    const float v = hslHue(m1, m2, x) * 255.0f;
    return (int)(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
}

void hslToRgb(int h, int s, int l, int* r, int* g, int* b)
{
    if (h < 0 || s == 0 || l == 0) {
        *r = *g = *b = l;
        return;
    }
    const float L = (float)l / 255.0f;
    const float S = (float)s / 255.0f;
    const float m2 = L <= 0.5f ? L * (1.0f + S) : L + S - L * S;
    const float m1 = 2.0f * L - m2;
    *r = hslChannel(m1, m2, (float)(h + 120));
    *g = hslChannel(m1, m2, (float)h);
    *b = hslChannel(m1, m2, (float)(h - 120));
}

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
