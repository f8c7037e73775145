// Hue, saturation and lightness from 8-bit RGB and back, in the CPU's integer steps and float
// order, for the programs that include this file.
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
