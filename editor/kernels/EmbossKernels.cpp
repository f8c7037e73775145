/*
 * Fills destination rows of 32-bit pixels from a source of the same size: a grey relief, a luma
 * blend for scans, or a mirror image. On the CPU, each kernel first asks for its band of rows,
 * then passes a lambda that forEachRow runs with the row number and the input and output rows.
 * Relief and vertical flip also read other source rows, so they index the whole source with its
 * width as the row pitch. Relief alone has a GPU route, chosen before a band is computed. The luma
 * blend needs the destination to hold a prepared image already.
 */
#include "editor/kernels/EmbossKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>

namespace {

using KernelRows::alpha;
using KernelRows::argbLimited;
using KernelRows::blue;
using KernelRows::forEachRow;
using KernelRows::green;
using KernelRows::pointer;
using KernelRows::red;
using KernelRows::sameSizeRowBand;
using KernelRows::truncByte;

// Below the first pixel the image is mirrored (-1 reads 1), past the last the edge repeats
// (n reads n - 1); a one-pixel side reads its only pixel.
inline int fold(int i, int n)
{
    if (i < 0)
        i = -i;
    return i < n ? i : n - 1;
}

// Gain a and offset b applied to a matrix sum. The matrix weights add up to 0, so a flat area
// comes out as b.
struct Relief {
    float a = 0;
    float b = 0;
};

Relief readRelief(const QVariantMap& band)
{
    // An amount of 10 means gain 1, and bias 0 puts flat areas at mid grey. With amount 20 and
    // bias 0, a sum of 30 becomes 30 * 2 + 128 = 188.
    return {band.value(QStringLiteral("amount")).toFloat() / 10.0f, band.value(QStringLiteral("bias")).toFloat() + 128.0f};
}

// Matrix 1 1 0 / 1 0 -1 / 0 -1 -1: three upper-left neighbours minus three lower-right ones.
inline float relief(int plus0, int plus1, int plus2, int minus0, int minus1, int minus2)
{
    return float(plus0) + float(plus1) + float(plus2) - float(minus0) - float(minus1) - float(minus2);
}

void embossRow(const quint32* up, const quint32* mid, const quint32* down, int w, const Relief& k, quint32* out)
{
    for (int x = 0; x < w; ++x) {
        const int l = fold(x - 1, w), r = fold(x + 1, w);
        const quint32 ul = up[l], ml = mid[l], um = up[x], mr = mid[r], dm = down[x], dr = down[r];
        int c[3];
        // Channel 0 is blue, 1 green and 2 red, following the byte shifts; the luma weights below
        // depend on that order.
        for (int ch = 0; ch < 3; ++ch) {
            const int s = 8 * ch;
            const float sum = relief(int((ul >> s) & 0xff), int((ml >> s) & 0xff), int((um >> s) & 0xff),
                                     int((mr >> s) & 0xff), int((dm >> s) & 0xff), int((dr >> s) & 0xff));
            c[ch] = truncByte(sum * k.a + k.b);
        }
        // Channels are cut to bytes before they are mixed, so one extreme channel cannot outweigh
        // the others. The weights add up to 1, which keeps the grey within a byte: green 255 alone
        // gives 182.
        const int g = int(float(c[1]) * 0.715f + float(c[2]) * 0.213f + float(c[0]) * 0.072f);
        const int a = alpha(mid[x]);
        out[x] = argbLimited(a, g, g, g);
    }
}

void embossOnGpu(FilterThreadWorkerReq* req, const Relief& k, FilterThreadWorker* worker)
{
    GpuKernelRunner runner;
    // The 3 x 3 window reaches one row past each side of an uploaded block.
    if (!openRowWindowProgram(runner, req, worker, QStringLiteral("embossing.cl"), QStringLiteral("emboss"), 1, 1))
        return;
    runner.addFloatArg(k.a);
    runner.addFloatArg(k.b);
    runRowWindowPieces(runner, req, worker);
}

} // namespace

void kernelEmbossing(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const Relief k = readRelief(band);
    // A GPU request never falls through to the CPU rows, even when its images are unusable.
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            embossOnGpu(req, k, worker);
        return;
    }
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        embossRow(src + qsizetype(fold(y - 1, h)) * w, in, src + qsizetype(fold(y + 1, h)) * w, w, k, out);
    });
}

// Moves each pixel's luma towards a target and keeps its chroma. With strength 50 and shadow 25,
// light 200 and dark 100 give target 175, so a luma of 75 becomes 125.
void kernelEnhanceScans(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int strength = band.value(QStringLiteral("strength")).toInt();
    const int shadow = band.value(QStringLiteral("shadow")).toInt();
    const auto* brighten = pointer<const quint32>(band, "brighten");
    // At shadow 100 the brightened image would weigh nothing, so it is not read. Without that
    // image the target is the dark value alone, whatever shadow says.
    const bool mixed = brighten && shadow != 100;
    const double s = shadow / 100.0;
    const double keep = 1.0 - strength / 100.0, take = strength / 100.0;
    const int w = req->srcWidth;
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const quint32* light = mixed ? brighten + qsizetype(y) * w : nullptr;
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            int Y, cb, cr;
            ColorUtil::rgbToYuv(red(p), green(p), blue(p), &Y, &cb, &cr);
            // The prepared darker image is the destination itself: read it before it is written.
            const int dark = red(out[x]);
            // Settings outside 0..100 would push the lumas out of range; they stay bytes.
            const int target = light ? truncByte(red(light[x]) * (1.0 - s) + dark * s) : dark;
            const int luma = truncByte(Y * keep + target * take);
            int r, g, b;
            ColorUtil::yuvToRgb(luma, cb, cr, &r, &g, &b);
            out[x] = argbLimited(alpha(p), r, g, b);
        }
    });
}

// Source and destination must not overlap, because the copies read pixels that an in-place flip
// would already have overwritten.
void kernelFlip(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const QString direction = band.value(QStringLiteral("direction")).toString();
    const bool mirrorX = direction == QLatin1String("x");
    // Any other direction leaves the destination untouched.
    if (!mirrorX && direction != QLatin1String("y"))
        return;
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        if (mirrorX)
            std::reverse_copy(in, in + w, out);
        else
            std::copy_n(src + qsizetype(h - 1 - y) * w, w, out);
    });
}
