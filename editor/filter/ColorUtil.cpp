#include "ColorUtil.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ColorUtil {

namespace {

int separable(int mode, int b, int t)
{
    switch (mode) {
    case Normal: return t;
    case Screen: return 255 - (((255 - b) * (255 - t)) >> 8);
    case Multiply: return (b * t) >> 8;
    case Overlay: return b < 128 ? (b * t) >> 7 : 255 - (((255 - b) * (255 - t)) >> 7);
    case HardLight: return t < 128 ? (b * t) >> 7 : 255 - (((255 - b) * (255 - t)) >> 7);
    case Add: return std::min(255, b + t);
    case LinearBurn: return std::max(0, b + t - 256);
    case Lighten: return std::max(b, t);
    case Darken: return std::min(b, t);
    case Average: return (b + t) >> 1;
    case Difference: return std::abs(b - t);
    case Negation: return 255 - std::abs(255 - b - t);
    case ColorBurn: return t == 0 ? 0 : std::max(0, 255 - (255 - b) * 255 / t);
    case ColorDodge: return t == 255 ? 255 : std::min(255, b * 255 / (255 - t));
    case Exclusion: return b + t - ((b * t) >> 7);
    case Xor: return b ^ t;
    case SoftLight: {
        const int m = (b * t) >> 8;
        const int s = 255 - (((255 - b) * (255 - t)) >> 8);
        return m + (((s - m) * b) >> 8);
    }
    case LinearLight: return qBound(0, b + 2 * t - 256, 255);
    case VividLight:
        if (t < 128)
            return t == 0 ? 0 : std::max(0, 255 - (255 - b) * 255 / (2 * t));
        return t == 255 ? 255 : std::min(255, b * 255 / (511 - 2 * t));
    case HardMix: return b + t > 255 ? 255 : 0;
    case PinLight: return t < 128 ? std::min(b, 2 * t) : std::max(b, 2 * t - 256);
    default: return b;
    }
}

int sat(int r, int g, int b)
{
    return std::max({r, g, b}) - std::min({r, g, b});
}

// Gives the colour the saturation s, keeping the order of its channels.
void setSat(int& r, int& g, int& b, int s)
{
    int* c[3] = {&r, &g, &b};
    std::sort(c, c + 3, [](const int* x, const int* y) { return *x < *y; });
    int& mn = *c[0];
    int& md = *c[1];
    int& mx = *c[2];
    if (mx > mn) {
        md = (md - mn) * s / (mx - mn);
        mx = s;
    } else {
        md = 0;
        mx = 0;
    }
    mn = 0;
}

void blendColour(int mode, int br, int bg, int bb, int tr, int tg, int tb, int* r, int* g, int* b)
{
    if (mode >= Hue && mode <= Luminosity) {
        int cr, cg, cb, lum;
        switch (mode) {
        case Hue:
            cr = tr, cg = tg, cb = tb;
            setSat(cr, cg, cb, sat(br, bg, bb));
            lum = luminance(br, bg, bb);
            break;
        case Saturation:
            cr = br, cg = bg, cb = bb;
            setSat(cr, cg, cb, sat(tr, tg, tb));
            lum = luminance(br, bg, bb);
            break;
        case Color:
            cr = tr, cg = tg, cb = tb;
            lum = luminance(br, bg, bb);
            break;
        default:
            cr = br, cg = bg, cb = bb;
            lum = luminance(tr, tg, tb);
            break;
        }
        setLum(cr, cg, cb, lum);
        *r = cr, *g = cg, *b = cb;
        return;
    }
    *r = separable(mode, br, tr);
    *g = separable(mode, bg, tg);
    *b = separable(mode, bb, tb);
}

int roundHalfAway(float v)
{
    return int(std::round(v));
}

} // namespace

int blendModeFromName(const QString& key)
{
    static const QHash<QString, int> table = {
        {QStringLiteral("normal"), Normal},         {QStringLiteral("screen"), Screen},
        {QStringLiteral("multiply"), Multiply},     {QStringLiteral("overlay"), Overlay},
        {QStringLiteral("hardlight"), HardLight},   {QStringLiteral("add"), Add},
        {QStringLiteral("linearburn"), LinearBurn}, {QStringLiteral("lighten"), Lighten},
        {QStringLiteral("darken"), Darken},         {QStringLiteral("difference"), Difference},
        {QStringLiteral("colorburn"), ColorBurn},   {QStringLiteral("colordodge"), ColorDodge},
        {QStringLiteral("exclusion"), Exclusion},   {QStringLiteral("xor"), Xor},
        {QStringLiteral("softlight"), SoftLight},   {QStringLiteral("vividlight"), VividLight},
        {QStringLiteral("hardmix"), HardMix},       {QStringLiteral("pinlight"), PinLight},
        {QStringLiteral("hue"), Hue},               {QStringLiteral("saturation"), Saturation},
        {QStringLiteral("color"), Color},           {QStringLiteral("luminosity"), Luminosity},
    };
    return table.value(key, Normal);
}

quint32 blendPixel(quint32 base, quint32 top, int mode, int opacity)
{
    if (opacity < 1)
        return base;
    const int ba = int(base >> 24), br = int((base >> 16) & 0xff), bg = int((base >> 8) & 0xff), bb = int(base & 0xff);
    const int ta = int(top >> 24), tr = int((top >> 16) & 0xff), tg = int((top >> 8) & 0xff), tb = int(top & 0xff);
    int vr, vg, vb;
    blendColour(mode, br, bg, bb, tr, tg, tb, &vr, &vg, &vb);
    int p = opacity;
    if (ba != 0 && ta != 255)
        p = ta * p / ba;
    int r, g, b;
    if (p >= 100) {
        r = vr, g = vg, b = vb;
    } else {
        r = br + (vr - br) * p / 100;
        g = bg + (vg - bg) * p / 100;
        b = bb + (vb - bb) * p / 100;
    }
    return (quint32(ba) << 24) | (quint32(r & 0xff) << 16) | (quint32(g & 0xff) << 8) | quint32(b & 0xff);
}

int blendSelf(int level, int mode, int opacity)
{
    if (opacity <= 0)
        return level;
    int r, g, b;
    blendColour(mode, level, level, level, level, level, level, &r, &g, &b);
    const int v = r;
    if (opacity >= 100)
        return v;
    return level + (v - level) * opacity / 100;
}

void rgbToHsl(int r, int g, int b, int* h, int* s, int* l)
{
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    *l = (mx + mn + 1) / 2;
    if (mx == mn) {
        *h = -1;
        *s = 0;
        return;
    }
    const int d = mx - mn;
    if (*l >= 128)
        *s = (d * 255 + (510 - mx - mn) / 2) / (510 - mx - mn);
    else
        *s = (d * 255 + (mx + mn) / 2) / (mx + mn);
    *h = hue(r, g, b);
}

int hue(int r, int g, int b)
{
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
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

void hslToRgb(int h, int s, int lightness, int* r, int* g, int* b)
{
    if (h < 0 || s == 0 || lightness == 0) {
        *r = *g = *b = lightness;
        return;
    }
    const float l = lightness / 255.0f;
    const float sf = s / 255.0f;
    const float q = l <= 0.5f ? (sf + 1.0f) * l : l + sf - l * sf;
    const float p = 2.0f * l - q;
    auto channel = [p, q](float angle) {
        if (angle < 0)
            angle += 360;
        else if (angle >= 360)
            angle -= 360;
        float v;
        if (angle < 60)
            v = p + (q - p) * angle / 60.0f;
        else if (angle < 180)
            v = q;
        else if (angle < 240)
            v = p + (q - p) * (240.0f - angle) / 60.0f;
        else
            v = p;
        return int(qBound(0.0f, 255.0f * v, 255.0f));
    };
    *r = channel(float(h + 120));
    *g = channel(float(h));
    *b = channel(float(h - 120));
}

int luminance(int r, int g, int b)
{
    const float v = float(0.3 * r + 0.59 * g + 0.11 * b);
    return roundHalfAway(v);
}

void setLum(int& red, int& green, int& blue, int lum)
{
    float c[3] = {red / 255.0f, green / 255.0f, blue / 255.0f};
    const float d = lum / 255.0f - (0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]);
    for (float& v : c)
        v += d;
    const float l = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    const float n = std::min({c[0], c[1], c[2]});
    const float x = std::max({c[0], c[1], c[2]});
    if (n < 0) {
        for (float& v : c)
            v = l + (v - l) * l / (l - n);
    }
    if (x > 1) {
        for (float& v : c)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    red = qBound(0, roundHalfAway(c[0] * 255.0f), 255);
    green = qBound(0, roundHalfAway(c[1] * 255.0f), 255);
    blue = qBound(0, roundHalfAway(c[2] * 255.0f), 255);
}

void rgbToYuv(int r, int g, int b, int* y, int* cb, int* cr)
{
    *y = qBound(0, ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, 255);
    *cb = qBound(0, ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128, 255);
    *cr = qBound(0, ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128, 255);
}

void yuvToRgb(int y, int cb, int cr, int* r, int* g, int* b)
{
    *r = qBound(0, (298 * y + 409 * cr - 56992) >> 8, 255);
    *g = qBound(0, (298 * y - 100 * cb - 208 * cr + 34784) >> 8, 255);
    *b = qBound(0, (298 * y + 516 * cb - 70688) >> 8, 255);
}

} // namespace ColorUtil
