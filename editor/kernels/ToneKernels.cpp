/*
 * Adjusts colour and tone one band of rows at a time: saturation, edge shading, white balance,
 * white and black levels, and a pattern-driven contrast effect. Each kernel reads its settings
 * from the band map, checks the row range, prepares tables or constants once, then runs a
 * per-pixel lambda over the rows. Pixels are premultiplied, so results are limited to their alpha,
 * by pack() or clampToAlpha(), except in the white balance kernel, which stores what its engine
 * returns.
 */
#include "editor/kernels/ToneKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WhiteBalanceEngine.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QEasingCurve>
#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

using KernelRows::clampToAlpha;
using KernelRows::rowBand;
using KernelRows::forEachRow;
using KernelRows::rowWidth;

// Limits each colour to 0..a, since a premultiplied channel must not exceed its alpha: at a = 128
// a red of 200 is stored as 128. The alpha itself is not limited, so it has to be a byte already.
inline quint32 pack(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(std::clamp(r, 0, a)) << 16) | (quint32(std::clamp(g, 0, a)) << 8) |
           quint32(std::clamp(b, 0, a));
}

// Truncates toward zero, bounded first so that no out-of-range value reaches the conversion.
inline int level(double v)
{
    return v > 0.0 ? (v < 255.0 ? int(v) : 255) : 0;
}

// The thread's own random sequence, which dithers the vignette's edge.
inline int threadRandom()
{
    // The values depend on how many numbers this thread has drawn before, so the dither pattern
    // can change with the band split.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return qrand();
    QT_WARNING_POP
}

} // namespace

// Moves each colour away from its luma, or towards it for a negative amount, with more strength
// the less saturated the pixel is.
void kernelVibrance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int amount = band.value(QStringLiteral("amount")).toInt();
    // Ease-in-out weight over the saturation: 1 for grey, 0 for a full colour.
    double table[256];
    for (int s = 0; s < 256; ++s) {
        const double e = 2.0 * (1.0 - s / 255.0);
        const double f = e < 1.0 ? e * e / 2.0 : -((e - 1.0) * (e - 3.0) - 1.0) / 2.0;
        const double x = amount * f / 100.0;
        // Squares the strength but keeps its sign: amount 50 at saturation 0 gives 0.25, amount
        // -50 gives -0.25.
        table[s] = std::abs(x) * x;
    }
    const int width = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int a = int(p >> 24), r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            int h, s, l;
            ColorUtil::rgbToHsl(r, g, b, &h, &s, &l);
            // A negative hue marks a grey, which has no colour to strengthen.
            if (h < 0 || amount == 0) {
                out[x] = clampToAlpha(p);
                continue;
            }
            const double w = table[s] + 1.0;
            const double c = 1.0 - w;
            // Each row's factors sum to 1, which preserves the luma apart from truncation and
            // limiting. With w = 1.25, (200, 100, 100) has luma 121.3 and becomes (219, 94, 94).
            const int nr = level((0.213 * c + w) * r + 0.715 * c * g + 0.072 * c * b);
            const int ng = level(0.213 * c * r + (0.715 * c + w) * g + 0.072 * c * b);
            const int nb = level(0.213 * c * r + 0.715 * c * g + (0.072 * c + w) * b);
            out[x] = pack(a, nr, ng, nb);
        }
    });
}

// Blends by distance from the centre: nothing inside the inner radius, a rising share across the
// feather, and the full strength m beyond the outer radius.
void kernelVignette(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int a = band.value(QStringLiteral("amount")).toInt();
    const int z = band.value(QStringLiteral("size")).toInt();
    const int blendType = band.value(QStringLiteral("blendType")).toInt();
    const int width = rowWidth(req);
    if (a <= 0) {
        forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
            for (int x = 0; x < width; ++x)
                out[x] = clampToAlpha(in[x]);
        });
        return;
    }
    const int m = 40 * a / 100 + 40;
    const int p = 20 * a / 100 + 40;
    // A percentage of half the diagonal. For amount 50 and size 50, m = 60, p = 50 and o = 90; a
    // 4000 x 3000 image has a diagonal of 5000, so outer is 2250 and inner 1125.
    const int o = (50 - z) * 20 / 100 - 20 * a / 100 + 100;
    const double W = req->srcWidth, H = req->srcHeight;
    const double diag = std::sqrt(W * W + H * H);
    const double outer = o * diag / 200.0;
    const double feather = p * outer / 100.0;
    const double inner = outer - feather;
    // At least 1, because 2 * J is a divisor below. A diagonal of 5000 gives 40, so the centre
    // distance is shifted by -40..39 pixels on each axis, which breaks up banding in the feather.
    const int J = int(std::max(1.0, diag * 8.0 / 1000.0));
    const double cx = W / 2.0, cy = H / 2.0;
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            // Both numbers are drawn before the radius test, so every pixel uses up two, shaded or
            // not.
            const int rx = threadRandom();
            const int ry = threadRandom();
            const int dy = int(y - cy - (ry % (2 * J) - J));
            const int dx = int(x - cx - (rx % (2 * J) - J));
            const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
            const quint32 pixel = in[x];
            if (d <= inner) {
                out[x] = clampToAlpha(pixel);
                continue;
            }
            // The curve is reached only for inner < d <= outer, where feather is positive and the
            // progress stays within 0..1.
            const double L = d > outer ? 1.0 : curve.valueForProgress((d - inner) / feather);
            const int opacity = int(m / 100.0 * L * 100.0);
            quint32 result;
            switch (blendType) {
            case 0:
                result = ColorUtil::blendPixel(pixel, 0xff000000u, ColorUtil::Normal, opacity);
                break;
            case 1:
                result = ColorUtil::blendPixel(pixel, 0xffffffffu, ColorUtil::Normal, opacity);
                break;
            case 2:
                // Dodge and burn blend the pixel with itself, so the shading follows its own
                // colour instead of black or white.
                result = ColorUtil::blendPixel(pixel, pixel, ColorUtil::ColorDodge, opacity);
                break;
            case 3:
                result = ColorUtil::blendPixel(pixel, pixel, ColorUtil::ColorBurn, opacity);
                break;
            default:
                result = pixel;
                break;
            }
            out[x] = clampToAlpha(result);
        }
    });
}

void kernelWhiteBalance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // The engine travels as a void*, so the caller must store exactly that type in the variant and
    // keep the object alive until the bands are done.
    const auto* engine =
        static_cast<const WhiteBalanceEngine*>(qvariant_cast<void*>(band.value(QStringLiteral("engine"))));
    int start, end;
    if (!engine || !rowBand(req, band, &start, &end))
        return;
    const int width = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x)
            out[x] = engine->apply(in[x]);
    });
}

// Scales levels away from 0 for white, then away from 255 for black, through one table shared by
// the three channels.
void kernelWhiteBlack(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int whiteAmount = band.value(QStringLiteral("whiteAmount")).toInt();
    const int blackAmount = band.value(QStringLiteral("blackAmount")).toInt();
    // Levels are bounded before the int conversion: out-of-range amounts give an infinite or
    // negative scale, which must still end in 0..255.
    auto limit = [](float v) { return v >= 1.0f ? (v <= 255.0f ? int(v) : 255) : 0; };
    int table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = i;
    if (whiteAmount != 0) {
        // White 100 gives 1000 / 750 = 1.333, so level 150 becomes 200 and everything from 192 up
        // becomes 255. White -100 gives 0.8 and lowers 255 to 204.
        const float sw = float(1000.0 / (1000.0 - whiteAmount * 2.5));
        for (int i = 0; i < 256; ++i)
            table[i] = limit(float(i) * sw);
    }
    if (blackAmount != 0) {
        // Works on the output of the white step, so the order matters. Black 100 gives 0.8 and
        // lifts level 0 to 51; black -100 gives 1.333 and pushes levels up to 64 down to 0.
        const float sb = float(1000.0 / (blackAmount * 2.5 + 1000.0));
        for (int i = 0; i < 256; ++i)
            table[i] = limit(255.0f - float(255 - table[i]) * sb);
    }
    const bool active = whiteAmount != 0 || blackAmount != 0;
    const int width = rowWidth(req);
    // Each pixel is read before it is written: the colour worker runs this in place.
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int a = int(p >> 24);
            if (!active) {
                out[x] = clampToAlpha(p);
                continue;
            }
            out[x] = pack(a, table[(p >> 16) & 0xff], table[(p >> 8) & 0xff], table[p & 0xff]);
        }
    });
}

// Raises and then lowers HSL lightness per pixel, with the red channel of a tiled pattern deciding
// how much of each step is taken back.
void kernelTest(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* patternPtr = static_cast<const QImage*>(qvariant_cast<void*>(band.value(QStringLiteral("pattern"))));
    int start, end;
    // Without a pattern there is nothing to drive the effect: the destination stays as it is.
    if (!patternPtr || patternPtr->isNull() || !rowBand(req, band, &start, &end))
        return;
    // A 32-bit pattern is used as it is; others are converted so that the rows below can be read
    // as quint32.
    const QImage pattern = patternPtr->depth() == 32 ? *patternPtr : patternPtr->convertToFormat(QImage::Format_RGB32);
    const int pw = pattern.width(), ph = pattern.height();
    const int highlightAlpha = band.value(QStringLiteral("highlightAlpha")).toInt();
    const int shadowAlpha = band.value(QStringLiteral("shadowAlpha")).toInt();
    const double highlightGamma = band.value(QStringLiteral("highlightGamma")).toReal();
    const double shadowGamma = band.value(QStringLiteral("shadowGamma")).toReal();
    int hi[256], sh[256];
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        // The two gammas act in opposite directions: at 2.0, entry 64 becomes 127 in hi but 16 in
        // sh. A gamma of 1 keeps the index itself.
        hi[i] = highlightGamma != 1.0 ? int(std::clamp(255.0 * std::pow(v, 1.0 / highlightGamma), 0.0, 255.0)) : i;
        sh[i] = shadowGamma != 1.0 ? int(std::clamp(255.0 * std::pow(v, shadowGamma), 0.0, 255.0)) : i;
    }
    const int width = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const auto* patternRow = reinterpret_cast<const quint32*>(pattern.constScanLine(y % ph));
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int A = int(p >> 24);
            int h, s, l;
            ColorUtil::rgbToHsl(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &h, &s, &l);
            const int q = int((patternRow[x % pw] >> 16) & 0xff);
            const int F = sh[q], G = hi[q];
            // Lightness doubled, then mixed back by the shadow share.
            int J = l >= 128 ? 255 : (l * 255) >> 7;
            int k = shadowAlpha;
            // The A >= 1 test avoids dividing by zero on transparent pixels. With both alphas 50,
            // A = 255 and F = G = 128, k is 25: l = 100 is doubled to 199 and mixed back to 175.
            if (A >= 1 && F != 255)
                k = shadowAlpha * F / A;
            if (k < 100)
                J += k * (l - J) / 100;
            // Dark half crushed, then mixed back by the highlight share.
            int L = J >= 128 ? 255 - ((65025 - 255 * J) >> 7) : 0;
            int k2 = highlightAlpha;
            if (A >= 1 && G != 0)
                k2 = (255 - G) * highlightAlpha / A;
            if (k2 < 100)
                L += k2 * (J - L) / 100;
            int r, g, b;
            ColorUtil::hslToRgb(h, s, std::clamp(L, 0, 255), &r, &g, &b);
            out[x] = pack(A, r, g, b);
        }
    });
}
