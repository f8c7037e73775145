/*
 * Removes the pixels that match a key, by hue, by brightness or by colour distance, with soft
 * edges. Each kernel turns a pixel into a removal weight from 0 to 1. Three of them pass it
 * through removed and let keyRow write the image and mark changes in a mask; the cut kernel leaves
 * the image alone and lowers a mask instead. The distance kernels share DistanceKey and read
 * ready-made Lab values from a table in the band.
 */
#include "editor/kernels/ChromakeyKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/KernelRows.h"

using namespace KernelRows;

namespace {

// Removes the weight w of a pixel; the result stays premultiplied.
quint32 removed(quint32 p, double w)
{
    const double f = 1.0 - w;
    const double af = alpha(p) * f;
    // With w = 0.25, alpha 200 becomes 150 and a colour of 120 becomes 90. The minimum holds
    // colours at or below the new alpha even if the input exceeded its own.
    auto colour = [af, f](int c) { return truncByte(std::min(c * f, af)); };
    return argb(truncByte(af), colour(red(p)), colour(green(p)), colour(blue(p)));
}

// Membership of v in the trapezoid c0 (ramp up) c1 (full) c2 (ramp down) c3.
float trapezoid(float v, float c0, float c1, float c2, float c3)
{
    // Corners 80, 100, 140, 160 give 0.5 at 90, 1 at 120 and 0.5 at 150. Testing the full range
    // first settles shared corners, and the ramps check their width before dividing.
    if (c1 <= v && v <= c2)
        return 1.0f;
    if (c0 <= v && v <= c1)
        return c1 > c0 ? (v - c0) / (c1 - c0) : 1.0f;
    if (c2 <= v && v <= c3)
        return c3 > c2 ? 1.0f - (v - c2) / (c3 - c2) : 1.0f;
    return 0.0f;
}

struct Corners {
    // In ascending order along the scale: ramp start, full start, full end, ramp end.
    int c[4];
};

Corners corners(const QVariantMap& band)
{
    return {{band.value(QStringLiteral("hr0")).toInt(), band.value(QStringLiteral("hr1")).toInt(),
             band.value(QStringLiteral("hr2")).toInt(), band.value(QStringLiteral("hr3")).toInt()}};
}

// Writes the keyed row and marks the changed pixels in the mask row.
template <class Key>
void keyRow(const quint32* in, quint32* out, uchar* mask, int w, Key&& key)
{
    // The key must be called exactly once per pixel from left to right: kernelChromakeyDistance
    // counts its columns by these calls.
    for (int x = 0; x < w; ++x) {
        out[x] = key(in[x]);
        // Marks are only added, never cleared, so earlier ones stay. The test reads in after out
        // is written, so a change shows only if the rows are separate buffers.
        if (mask && out[x] != in[x])
            mask[x] = 255;
    }
}

// The colour-difference limits of the distance kernels.
struct DistanceKey {
    explicit DistanceKey(const QVariantMap& band)
    {
        const quint32 colour = band.value(QStringLiteral("color")).toUInt();
        ColorUtil::rgbToLab(red(colour), green(colour), blue(colour), &L, &a, &b);
        type = band.value(QStringLiteral("type")).toInt();
        // Feathering widens the soft band evenly around the tolerance: tolerance 100 and
        // feathering 50 give t = 33 and c = 3.3, so inner is 29.7 and outer 36.3.
        const double t = band.value(QStringLiteral("tolerance")).toInt() * 0.33;
        const double c = t * 0.2 * band.value(QStringLiteral("feathering")).toInt() / 100.0;
        inner = t - c;
        outer = t + c;
    }
    double distance(const float* lab) const
    {
        return std::fabs(ColorUtil::deltaE(type, L, a, b, lab[0], lab[1], lab[2]));
    }
    float L, a, b;
    int type;
    // Up to inner a pixel is removed entirely, from outer on it is kept.
    double inner, outer;
};

} // namespace

void kernelChromakey(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    Corners k = corners(band);
    for (int i = 1; i < 4; ++i) {
        // Unrolls a range that crosses 0 degrees: 340, 350, 10, 20 become 340, 350, 370, 380.
        // Pixel hues below the first corner get the same turn, so hue 5 is tested as 365.
        if (k.c[i] < k.c[0])
            k.c[i] += 360;
    }
    QImage* mask = sideMask(band, "maskBitmapPtr", req);
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        keyRow(in, out, maskRow(mask, y), w, [&](quint32 p) {
            int h, s, l;
            ColorUtil::rgbToHsl(red(p), green(p), blue(p), &h, &s, &l);
            // A negative hue cannot be placed on the circle, so the pixel is kept.
            if (h < 0)
                return p;
            if (h < k.c[0])
                h += 360;
            float weight = trapezoid(float(h), float(k.c[0]), float(k.c[1]), float(k.c[2]), float(k.c[3]));
            if (weight == 0.0f)
                return p;
            // Weakly coloured and dark pixels are removed less.
            if (s < 64)
                weight = weight * float(s) / 64.0f;
            // Both reductions multiply: saturation 32 and a brightest channel of 16 leave 0.5 *
            // 0.25 = 0.125 of the weight.
            const int v = std::max({red(p), green(p), blue(p)});
            if (v < 64)
                weight = weight * float(v) / 64.0f;
            return removed(p, weight);
        });
    });
}

void kernelChromakeyBW(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    Corners k = corners(band);
    // The corners arrive on the 360 scale and are compared with a value up to 255: 180 becomes
    // 127. Brightness does not wrap, so no turn is added.
    for (int& c : k.c)
        c = c * 255 / 360;
    QImage* mask = sideMask(band, "maskBitmapPtr", req);
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        keyRow(in, out, maskRow(mask, y), w, [&](quint32 p) {
            int h, s, v;
            ColorUtil::rgbToHsv(red(p), green(p), blue(p), &h, &s, &v);
            float weight = trapezoid(float(v), float(k.c[0]), float(k.c[1]), float(k.c[2]), float(k.c[3]));
            if (weight == 0.0f)
                return p;
            // Clearly coloured pixels are kept from a black or white key.
            if (v > 64 && s > 25)
                weight = weight * (1.0f - std::min(float(s - 25) / 64.0f, 1.0f));
            // Above value 64, saturation 57 halves the weight and 89 or more brings it to 0;
            // darker pixels keep the full weight whatever their saturation.
            return removed(p, weight);
        });
    });
}

void kernelChromakeyDistance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    const auto* lab = pointer<const float>(band, "labTable");
    if (!lab || !rows(req, band, true, &start, &end))
        return;
    const DistanceKey key(band);
    QImage* mask = sideMask(band, "maskBitmapPtr", req);
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        // The table holds three floats per pixel and is indexed by the image row, not by the row
        // within the band.
        const float* labRow = lab + qsizetype(y) * req->srcWidth * 3;
        int x = 0;
        keyRow(in, out, maskRow(mask, y), w, [&](quint32 p) {
            const double d = key.distance(labRow + 3 * x++);
            // Without feathering both limits are equal; these two tests then catch every distance,
            // so the division below never sees a zero width.
            if (d >= key.outer)
                return p;
            if (d <= key.inner)
                return quint32(0);
            // Halfway between the limits, such as 33 between 29.7 and 36.3, half of the pixel is
            // removed.
            return removed(p, 1.0 - (d - key.inner) / (key.outer - key.inner));
        });
    });
}

void kernelChromakeyDistanceCut(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    const auto* lab = pointer<const float>(band, "labTable");
    QImage* target = sideMask(band, "dstMask", req);
    // The target mask is the only output here, so unlike in the other kernels its absence ends the
    // call.
    if (!lab || !target || !rows(req, band, false, &start, &end))
        return;
    // The read mask is only read, so it may share its pixels with other images.
    const QImage* read = pointer<const QImage>(band, "mask");
    // The loop reads srcWidth bytes from each row directly, so a smaller or differently stored
    // mask must be refused first.
    if (!read || read->isNull() || read->depth() != 8 || read->width() < req->srcWidth ||
        read->height() < req->srcHeight)
        return;
    const DistanceKey key(band);
    const int w = req->srcWidth;
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32*) {
        const float* labRow = lab + qsizetype(y) * w * 3;
        const uchar* in = read->constScanLine(y);
        uchar* out = maskRow(target, y);
        for (int x = 0; x < w; ++x) {
            const double d = key.distance(labRow + 3 * x);
            // The result never exceeds the mask that was read: halfway through the soft band the
            // limit is about 127, so a byte of 255 drops to it while 100 stays 100.
            if (d >= key.outer)
                out[x] = in[x];
            else if (d <= key.inner)
                out[x] = 0;
            else
                out[x] = uchar(std::min(int(in[x]), truncByte((d - key.inner) / (key.outer - key.inner) * 255.0)));
        }
    });
}
