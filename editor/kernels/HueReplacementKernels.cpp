/*
 * Recolours the pixels close to a reference colour and copies the rest unchanged. Each kernel
 * obtains its band of rows, reads the settings from the map and gives every pixel a progress that
 * falls to 0 towards the edge of the tolerance. The squared progress is the weight both for the
 * lightness and saturation changes and for the final mix over the source. One kernel turns the
 * pixel's own hue; the other two share a template that paints a fixed colour, and they differ in
 * that colour and in how they select pixels.
 */
#include "editor/kernels/HueReplacementKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/KernelRows.h"

using namespace KernelRows;

namespace {

struct Settings {
    explicit Settings(const QVariantMap& band)
    {
        const quint32 colour = band.value(QStringLiteral("color")).toUInt();
        r = red(colour), g = green(colour), b = blue(colour);
        // Any whole turn is the same hue; kept in 0..359 so no hue sum below is negative.
        newHue = ((band.value(QStringLiteral("newHue")).toInt() % 360) + 360) % 360;
        // A missing key reads as 0, so without a tolerance no pixel is selected.
        tolerance = std::clamp(band.value(QStringLiteral("tolerance")).toInt(), 0, 180);
        saturation = std::clamp(band.value(QStringLiteral("saturation")).toInt(), -100, 100);
        lightness = std::clamp(band.value(QStringLiteral("lightness")).toInt(), -100, 100);
    }
    int r, g, b;
    int newHue, tolerance, saturation, lightness;
};

// The lightness a colour takes at weight w: darkening pulls the channels to the smallest one,
// lightening washes the colour out towards its value.
int adjustedLightness(int r, int g, int b, int lightness, double w)
{
    // With lightness -50 at weight 1, f is -0.5: in (200, 100, 100) the smallest channel is 100,
    // so red becomes 150 and the others stay. A positive f lowers only the HSV saturation and
    // keeps the value.
    const float f = float(lightness * w / 100.0);
    if (f < 0.0f) {
        const int m = std::min({r, g, b});
        r = std::clamp(int(r + (r - m) * f), 0, 255);
        g = std::clamp(int(g + (g - m) * f), 0, 255);
        b = std::clamp(int(b + (b - m) * f), 0, 255);
    } else {
        int h, s, v;
        ColorUtil::rgbToHsv(r, g, b, &h, &s, &v);
        s = int(float(s) - float(s) * f);
        ColorUtil::hsvToRgb(h, s, v, &r, &g, &b);
    }
    return ColorUtil::lightness(r, g, b);
}

int adjustedSaturation(int sl, int saturation, double w)
{
    // The change is truncated, not the result: sl 101 with saturation 50 at weight 1 gives 101 +
    // 50 = 151.
    return std::clamp(sl - int(sl * w * saturation / -100.0), 0, 255);
}

// Mixes the new colour over the source pixel by the weight and marks a changed pixel.
quint32 mixed(quint32 p, int r, int g, int b, double w, uchar* maskByte)
{
    // The weight is cut to a whole percentage: 0.5625 mixes at 56.
    const quint32 out = ColorUtil::blendPixel(p, argbLimited(alpha(p), r, g, b), ColorUtil::Normal, int(w * 100.0));
    // Mask bytes are set but not cleared here, so an unchanged pixel keeps the byte it had.
    if (maskByte && out != p)
        *maskByte = 255;
    return out;
}

// "Black" and "Sat": a fixed colour of the new hue replaces the selected pixels. select(p)
// returns the pixel's progress, or a negative value when it is not selected.
template <class Select>
void replaceByColour(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, int hsvSat,
                     int hsvValue, Select&& select)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    const Settings set(band);
    int c0r, c0g, c0b;
    ColorUtil::hsvToRgb(set.newHue, hsvSat, hsvValue, &c0r, &c0g, &c0b);
    int h0, s0, l0;
    ColorUtil::rgbToHsl(c0r, c0g, c0b, &h0, &s0, &l0);
    int reference, unused, colourValue;
    ColorUtil::rgbToHsv(set.r, set.g, set.b, &reference, &unused, &colourValue);
    QImage* mask = sideMask(band, "maskBitmapPtr", req);
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        uchar* maskBytes = maskRow(mask, y);
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            // The selectors divide by the tolerance, so they must not be called when it is 0.
            const double t = set.tolerance > 0 ? select(p, colourValue, set.tolerance) : -1.0;
            if (t < 0.0) {
                out[x] = p;
                continue;
            }
            const double weight = t * t;
            int r = c0r, g = c0g, b = c0b;
            // With both sliders at 0 the fixed colour is used directly, which avoids the rounding
            // of a trip through HSL.
            if (set.lightness != 0 || set.saturation != 0) {
                const int l = set.lightness != 0 ? adjustedLightness(c0r, c0g, c0b, set.lightness, weight) : l0;
                ColorUtil::hslToRgb(h0, adjustedSaturation(s0, set.saturation, weight), l, &r, &g, &b);
            }
            out[x] = mixed(p, r, g, b, weight, maskBytes ? maskBytes + x : nullptr);
        }
    });
}

} // namespace

void kernelHueReplacement(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    const Settings set(band);
    const int T = ColorUtil::hue(set.r, set.g, set.b);
    QImage* mask = sideMask(band, "maskBitmapPtr", req);
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        uchar* maskBytes = maskRow(mask, y);
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const int r = red(p), g = green(p), b = blue(p);
            int hl, sl, ll;
            ColorUtil::rgbToHsl(r, g, b, &hl, &sl, &ll);
            int d = std::abs(T - hl);
            // The shorter way round the circle counts: hues 350 and 10 differ by 340, which
            // becomes 20.
            if (d > 180)
                d = 360 - d;
            // A negative hue has no place on the circle, so such a pixel or reference selects
            // nothing. The tolerance test also protects the division below from a zero divisor.
            if (T < 0 || hl < 0 || set.tolerance <= 0 || d > set.tolerance) {
                out[x] = p;
                continue;
            }
            const double t = double(set.tolerance - d) / set.tolerance;
            const double weight = t * t;
            // The pixel keeps its offset from the reference: with T 20, newHue 200 and hl 30 the
            // result is 210. Since hl - T can be negative, 360 is added before the remainder.
            const int hue = (set.newHue + 360 + hl - T) % 360;
            const int l = set.lightness != 0 ? adjustedLightness(r, g, b, set.lightness, weight) : ll;
            int nr, ng, nb;
            ColorUtil::hslToRgb(hue, adjustedSaturation(sl, set.saturation, weight), l, &nr, &ng, &nb);
            out[x] = mixed(p, nr, ng, nb, weight, maskBytes ? maskBytes + x : nullptr);
        }
    });
}

void kernelHueReplacementBlack(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    replaceByColour(req, band, worker, 128, 128, [](quint32 p, int V, int tolerance) {
        const int v = std::max({red(p), green(p), blue(p)});
        const int d = std::abs(V - v);
        // With V 100, v 90 and tolerance 40 the progress is 30 / 40 = 0.75, which the caller
        // squares to a weight of 0.5625.
        return d < tolerance ? double(tolerance - d) / tolerance : -1.0;
    });
}

void kernelHueReplacementSat(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    replaceByColour(req, band, worker, 255, 255, [](quint32 p, int V, int tolerance) {
        int h, s, v;
        ColorUtil::rgbToHsv(red(p), green(p), blue(p), &h, &s, &v);
        // At equal value a grey pixel scores 1, while one of saturation 63 scores 64 / 127, about
        // 0.5, and so gets about a quarter of the weight.
        const int d = std::abs(V - v);
        // The more saturated a pixel, the less it is taken.
        return s < 127 && d < tolerance ? (tolerance - d) * ((127 - s) / 127.0) / tolerance : -1.0;
    });
}
