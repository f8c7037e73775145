/*
 * Converts byte colours to hue, saturation and value and back; hue and saturation are cut to whole
 * numbers, so a round trip can shift a channel slightly.
 */
#include "common/graphics/HsvColor.h"

#include <algorithm>
#include <cmath>

namespace ColorUtil {

namespace {

// Nearest integer, halves toward plus infinity, limited to 0..255.
int nearestByte(double v)
{
    const double n = std::floor(v + 0.5);
    return n <= 0.0 ? 0 : (n >= 255.0 ? 255 : int(n));
}

} // namespace

void rgbToHsv(int r, int g, int b, int* h, int* s, int* v)
{
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    *v = mx;
    // Greys leave here, black included, so neither division below meets a zero d or mx.
    if (mx == mn) {
        *h = -1;
        *s = 0;
        return;
    }
    const int d = mx - mn;
    *s = d * 255 / mx;
    double x;
    if (r == mx)
        x = double(g - b) / d;
    else if (g == mx)
        x = double(b - r) / d + 2.0;
    else
        x = double(r - g) / d + 4.0;
    // Sixths of the circle become degrees: 255, 0, 128 gives -0.502, then -30.1, wrapped to 329.9
    // and stored as 329.
    x *= 60.0;
    if (x < 0.0)
        x += 360.0;
    else if (x >= 360.0)
        x -= 360.0;
    *h = int(x);
}

void hsvToRgb(int h, int s, int v, int* r, int* g, int* b)
{
    if (h < 0 || s == 0) {
        *r = *g = *b = v;
        return;
    }
    const double x = (h % 360) / 60.0;
    const int k = int(x);
    const double f = x - k;
    const double S = s / 255.0;
    const int p = nearestByte((1.0 - S) * v);
    // Within a sector q falls as t rises: hue 90, s 255, v 200 gives k 1, f 0.5 and the colour
    // 100, 200, 0.
    const int q = nearestByte((1.0 - f * S) * v);
    const int t = nearestByte((1.0 - (1.0 - f) * S) * v);
    switch (k) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
    }
}

} // namespace ColorUtil
