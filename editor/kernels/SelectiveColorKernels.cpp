/*
 * Shifts a pixel's red, green and blue by the cyan, magenta, yellow and black amounts of the
 * colour ranges it falls in. kernelSelectiveColor reads the amounts once per band, then asks
 * strength how far the pixel belongs to a range and passes that figure to adjusted, once per
 * component. The changes add up on a running colour, while strength and adjusted keep working from
 * the input pixel. The result is written directly or blended with the source by opacity.
 */
#include "editor/kernels/SelectiveColorKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/KernelRows.h"

using namespace KernelRows;

namespace {

// Room for ten ranges; the last has no definition and never changes a pixel.
constexpr int kRanges = 10;
// Also bounds the index into kMarks, which has no entry for a tenth range.
constexpr int kDefinedRanges = 9;
constexpr int kNeutrals = 7;

struct Range {
    int cyan = 0, magenta = 0, yellow = 0, black = 0;
    bool active = false;
};

enum Mark { MarkR = 1, MarkG = 2, MarkB = 4 };
// In relative mode without black, a marked component may fall by its full share a in adjusted,
// while an unmarked one stops at the smaller of a and b.
constexpr int kMarks[kDefinedRanges] = {MarkR, MarkR | MarkG, MarkG, MarkG | MarkB, MarkB, MarkR | MarkB,
                                        MarkR | MarkG | MarkB, MarkR | MarkG | MarkB, 0};

// The range's strength for the pixel, 0 when the pixel is not in it.
int strength(int i, int R, int G, int B, int h, int mx, int mn, int mid)
{
    // Ranges overlap, so one pixel can score in several. R = 200, G = 100, B = 50 with hue 20
    // gives 100 in case 0, 50 in case 1 and 105 in case 7.
    switch (i) {
    case 0: return R >= G && R >= B && h >= 0 && (h <= 60 || h >= 300) ? mx - mid : 0;
    case 1: return B <= G && B <= R && h >= 0 && h <= 120 ? mid - mn : 0;
    case 2: return G >= R && G >= B && h >= 60 && h <= 180 ? mx - mid : 0;
    case 3: return R <= G && R <= B && h >= 120 && h <= 240 ? mid - mn : 0;
    case 4: return B >= R && B >= G && h >= 180 && h <= 300 ? mx - mid : 0;
    case 5: return G <= R && G <= B && h >= 240 && h <= 360 ? mid - mn : 0;
    // 128 gives 1 and 255 gives 255, so the strength grows from almost nothing instead of jumping
    // at the threshold.
    case 6: return mn >= 128 ? int((mn - 127.5) * 2.0) : 0;
    case 7:
        if ((mx == 0 && mn == 0) || (mx == 255 && mn == 255))
            return 0;
        return int(255.0 - (std::fabs(mx - 127.5) + std::fabs(mn - 127.5)));
    case 8: return mx < 128 ? int((127.5 - mx) * 2.0) : 0;
    default: return 0;
    }
}

// One component X moved by the colour amount p and the black amount k of a range of strength L.
// Work is in double so that any percentage stays finite before the byte limit.
int adjusted(int X, int p, int k, int L, bool marked, bool neutral, bool relative)
{
    // a is the furthest X may fall and b the furthest it may rise. As L is at most 255, X - a
    // stays at or above 0 and X + b at or below 255. X = 100 with L = 100 gives a = 39.2 and b =
    // 60.8.
    const float a = float(X / 255.0 * L);
    const float b = float((1.0 - X / 255.0) * L);
    const double s = relative ? b : L;
    const double high = std::trunc(X + double(b));
    // X is whole and lo is not negative, so low <= X <= high holds, as std::clamp requires.
    auto clip = [X, high](double v, double lo) {
        const double low = std::trunc(X - lo);
        return truncByte(std::clamp(std::trunc(v), low, high));
    };
    // For X = 200 and L = 100 the smaller share puts the floor at 178; a neutral range or absolute
    // mode lets black go down to 121.
    const double loK = relative && !neutral ? std::min(a, b) : a;
    const int X1 = k != 0 ? clip(X - k * s / 100.0, loK) : X;
    if (p == 0)
        return X1;
    // Positive amounts darken. X = 100, L = 100, p = 50 aims at 50 in absolute mode but stops at
    // the floor of 60; in relative mode it gives 69.
    if (k == 0)
        return clip(X - p * s / 100.0, relative && !marked ? std::min(a, b) : a);
    // The distance left from the black-adjusted value up to the ceiling; p = -100 uses all of it.
    const qint64 room = std::max(0.0, std::trunc(X + double(b) - X1));
    if (relative) {
        const double moved = std::trunc(X1 - double(qint64(p) * room) / 100.0);
        return truncByte(p > 0 ? std::max(moved, std::trunc(X + double(b) - L)) : moved);
    }
    // Black also widens the colour step here: X = 100, L = 100, k = 20, p = -50 gives 80 + 60 =
    // 140.
    if (p < 0) {
        const double kk = std::trunc(double(qint64(k) * L) / 100.0);
        return clip((X - kk) - (kk + L) * p / 100.0, loK);
    }
    if (k > 0)
        return clip(X1 - double(qint64(p) * L) / 100.0, loK);
    // Xk is the lightened value before any limit. X = 100, L = 100, k = -50, p = 50 gives Xk =
    // 150, then 150 - 25 = 125, which lies between the bounds 100 and X1 = 150.
    const double Xk = std::trunc(X - double(qint64(k) * L) / 100.0);
    const double v = std::max(std::min(std::trunc(Xk - (1.0 + k / 100.0) * L * p / 100.0), double(X1)),
                              2.0 * Xk - L - X);
    return clip(v, loK);
}

} // namespace

void kernelSelectiveColor(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    Range ranges[kRanges];
    // The clamp keeps the loop inside the array. Ranges from count onwards are not looked at.
    const int count = std::clamp(band.value(QStringLiteral("channel")).toInt(), 0, kRanges);
    for (int i = 0; i < count; ++i) {
        Range& r = ranges[i];
        r.cyan = band.value(QStringLiteral("cyan%1").arg(i)).toInt();
        r.magenta = band.value(QStringLiteral("magenta%1").arg(i)).toInt();
        r.yellow = band.value(QStringLiteral("yellow%1").arg(i)).toInt();
        r.black = band.value(QStringLiteral("black%1").arg(i)).toInt();
        r.active = r.cyan != 0 || r.magenta != 0 || r.yellow != 0 || r.black != 0;
    }
    const bool relative = band.value(QStringLiteral("relative")).toBool();
    // Past 100 the blend gives the adjusted pixel and below 0 the source, as at the limits; the
    // limit keeps the blend's weighting inside int.
    const int opacity = std::clamp(band.value(QStringLiteral("opacity")).toInt(), 0, 100);
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const int R = red(p), G = green(p), B = blue(p), A = alpha(p);
            const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
            // Taking both extremes off the sum leaves the middle value, also on ties: 200, 200, 50
            // gives 200.
            const int mid = R + G + B - mx - mn;
            int h, s, v;
            ColorUtil::rgbToHsv(R, G, B, &h, &s, &v);
            int r = R, g = G, b = B;
            for (int i = 0; i < std::min(count, kDefinedRanges); ++i) {
                const Range& range = ranges[i];
                if (!range.active)
                    continue;
                const int L = strength(i, R, G, B, h, mx, mn, mid);
                if (L <= 0)
                    continue;
                const int marks = kMarks[i];
                const bool neutral = i == kNeutrals;
                // Each range adds its own change, measured on the input pixel.
                r = std::clamp(r + adjusted(R, range.cyan, range.black, L, marks & MarkR, neutral, relative) - R, 0, 255);
                // Clamping after each range makes their order matter at the limits: 250 plus 20
                // stops at 255, and a following -20 gives 235, not 250.
                g = std::clamp(g + adjusted(G, range.magenta, range.black, L, marks & MarkG, neutral, relative) - G, 0,
                               255);
                b = std::clamp(b + adjusted(B, range.yellow, range.black, L, marks & MarkB, neutral, relative) - B, 0,
                               255);
            }
            if (opacity == 100)
                out[x] = argbLimited(A, r, g, b);
            else
                out[x] = clampToAlpha(ColorUtil::blendPixel(p, argb(A, r, g, b), ColorUtil::Normal, opacity));
        }
    });
}
