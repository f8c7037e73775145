/*
 * Shifts pixels close to a chosen colour toward a new hue, saturation and lightness. Closeness is
 * the Lab distance, read from a table of three floats per source pixel in the layout kernelRgb2LAB
 * fills, so that table must be complete first. The change fades with distance, and an optional
 * mask records the pixels that changed.
 */
#include "editor/kernels/ColorReplacementKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/KernelRows.h"

using namespace KernelRows;

void kernelColorReplacement(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    const auto* lab = pointer<const float>(band, "labTable");
    if (!lab || !rows(req, band, true, &start, &end))
        return;
    const quint32 colour = band.value(QStringLiteral("color")).toUInt();
    // Any whole turn is the same hue; kept in 0..359 so the hue sum below is never negative.
    const int newHue = ((band.value(QStringLiteral("newHue")).toInt() % 360) + 360) % 360;
    const float tolerance = float(std::clamp(band.value(QStringLiteral("tolerance")).toInt(), 0, 180));
    const int saturation = std::clamp(band.value(QStringLiteral("saturation")).toInt(), -100, 100);
    const int lightness = std::clamp(band.value(QStringLiteral("lightness")).toInt(), -100, 100);
    int h0, s0, l0;
    ColorUtil::rgbToHsl(red(colour), green(colour), blue(colour), &h0, &s0, &l0);
    float L0, a0, b0;
    ColorUtil::rgbToLab(red(colour), green(colour), blue(colour), &L0, &a0, &b0);
    QImage* mask = sideMask(band, "maskBitmapPtr", req);
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const float* labRow = lab + qsizetype(y) * req->srcWidth * 3;
        uchar* maskBytes = maskRow(mask, y);
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const float* e = labRow + 3 * x;
            const double d = std::fabs(ColorUtil::deltaE76(L0, a0, b0, e[0], e[1], e[2]));
            // A NaN distance also fails the comparison and copies the pixel. A tolerance of 0
            // copies every pixel, so the division below never meets 0.
            if (!(d < tolerance)) {
                out[x] = p;
                continue;
            }
            // InQuad fall-off of the distance.
            const double t = (tolerance - d) / tolerance;
            // At tolerance 30 a distance of 15 gives t = 0.5 and a weight of 0.25.
            const double weight = t * t;
            int r = red(p), g = green(p), b = blue(p);
            const int A = alpha(p);
            int h, s, l;
            ColorUtil::rgbToHsl(r, g, b, &h, &s, &l);
            if (h < 0)
                h = 0;
            if (lightness != 0) {
                const float k = float(lightness * weight / 100.0);
                // Darkening pulls each channel toward the smallest: with k = -0.25, a red of 200
                // and a minimum of 40 become 160 and 40.
                if (k < 0.0f) {
                    const int m = std::min({r, g, b});
                    r = std::clamp(int(r + (r - m) * k), 0, 255);
                    g = std::clamp(int(g + (g - m) * k), 0, 255);
                    b = std::clamp(int(b + (b - m) * k), 0, 255);
                } else {
                    int hv, sv, v;
                    ColorUtil::rgbToHsv(r, g, b, &hv, &sv, &v);
                    // Lightening lowers the HSV saturation at an unchanged value, which moves the
                    // colour toward white.
                    sv = int(sv - sv * k);
                    ColorUtil::hsvToRgb(hv, sv, v, &r, &g, &b);
                }
                l = ColorUtil::lightness(r, g, b);
            }
            const int sNew = std::clamp(s - int(s * weight * saturation / -100.0), 0, 255);
            // The pixel keeps its hue offset from the chosen colour: newHue 200, h0 30 and h 40
            // give 210.
            const int hNew = (newHue + 360 + h - h0) % 360;
            int cr, cg, cb;
            ColorUtil::hslToRgb(hNew, sNew, l, &cr, &cg, &cb);
            out[x] = ColorUtil::blendPixel(p, argbLimited(A, cr, cg, cb), ColorUtil::Normal, int(weight * 100.0));
            if (maskBytes && out[x] != p)
                maskBytes[x] = 255;
        }
    });
}
