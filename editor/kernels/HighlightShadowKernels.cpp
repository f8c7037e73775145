/*
 * Brightens shadows and darkens highlights by moving each pixel's HSL lightness, with a second
 * image, the mask, setting how strongly each pixel is affected. One kernel writes an inverted grey
 * copy of its source. The other takes a mask from the band's pattern entry, turns each mask byte
 * into two weights through gamma tables, and reshapes lightness in repeated passes, shadows first
 * and highlights on that result. It runs either on the GPU or over a range of rows on the CPU.
 */
#include "editor/kernels/HighlightShadowKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Truncated and clamped; NaN (from a gamma of 0) reads 0.
inline uchar curveByte(float v)
{
    // The first comparison is false for NaN, so NaN never reaches the int conversion, which would
    // be undefined for it.
    return uchar(v > 0.0f ? (v < 255.0f ? int(v) : 255) : 0);
}

// H[i] = (i/255)^(1/gamma), S[i] = (i/255)^gamma, as bytes.
void weightTables(double highlightGamma, double shadowGamma, uchar* highlight, uchar* shadow)
{
    const float hExp = float(1.0 / highlightGamma), sExp = float(shadowGamma);
    for (int i = 0; i < 256; ++i) {
        const float x = float(i) / 255.0f;
        // With both gammas at 2, level 64 becomes 127 in the highlight table and 16 in the shadow
        // table. A gamma of 1 copies the index directly, so truncation after the float round trip
        // cannot lower a level.
        highlight[i] = highlightGamma == 1.0 ? uchar(i) : curveByte(std::pow(x, hExp) * 255.0f);
        shadow[i] = shadowGamma == 1.0 ? uchar(i) : curveByte(std::pow(x, sExp) * 255.0f);
    }
}

// The pattern must cover the source and hold 32-bit pixels; anything else leaves the band alone.
const QImage* usablePattern(const QVariantMap& band, const FilterThreadWorkerReq* req)
{
    const auto* pattern = static_cast<const QImage*>(qvariant_cast<void*>(band.value(QStringLiteral("pattern"))));
    // A larger pattern is accepted; its top-left part lines up with the source.
    if (!pattern || pattern->isNull() || pattern->depth() != 32 || pattern->width() < req->srcWidth ||
        pattern->height() < req->srcHeight)
        return nullptr;
    return pattern;
}

// Scales a pass by weight over alpha: n = 50, w = 128, alpha = 255 gives 25. Full weight skips the
// scaling whatever the alpha, and alpha 0 must skip it to avoid dividing by zero. The 64-bit
// product cannot overflow for an int amount.
inline qint64 passStrength(qint64 n, int w, int alpha)
{
    return (alpha == 0 || w == 255) ? n : n * w / alpha;
}

// Repeats a dodge or burn pass while amount is left. A pass that changes nothing fixes the value
// for every later (weaker) pass, so huge amounts end early with the same result.
template <class Target>
int repeatPasses(int v, int amount, int w, int alpha, Target target)
{
    // Amounts are percentages spent in passes of up to 100, so 250 runs as 100, 100 and 50.
    // Widening before taking the absolute value keeps the lowest int valid.
    for (qint64 n = std::llabs(qint64(amount)); n > 0; n -= 100) {
        const qint64 p = passStrength(n, w, alpha);
        const int t = target(v);
        // A weight above alpha can push p past 100; taking the target outright then prevents
        // overshooting it.
        const int next = p >= 100 ? t : v + int((t - v) * p / 100);
        if (next == v)
            break;
        v = next;
    }
    return v;
}

void highlightShadowOnGpu(FilterThreadWorkerReq* req, const QImage& pattern, const uchar* highlight,
                          const uchar* shadow, int shadowAlpha, int highlightAlpha, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    // The device reads the mask as one block of w x h words.
    const QImage mask = pattern.width() == w && pattern.height() == h ? pattern : pattern.copy(0, 0, w, h);
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("highshadow.cl"), QStringLiteral("highshadow"), w, h, 4, 2))
        return;
    runner.setImages(req->srcBits, req->dstBits, w, h);
    // Widened before multiplying, so the byte count of a large mask does not overflow int.
    runner.defineExtraBuffer(0, quint64(w) * quint64(h) * 4, 0);
    runner.setExtraData(0, mask.constBits());
    runner.defineExtraBuffer(1, 256, 0);
    runner.setExtraData(1, highlight);
    runner.defineExtraBuffer(2, 256, 0);
    runner.setExtraData(2, shadow);
    // Kernel arguments are positional: this order has to match the parameter list in
    // highshadow.cl.
    runner.addSourceArg();
    runner.addExtraArg(0, false, 4);
    runner.addExtraArg(1, false);
    runner.addExtraArg(2, false);
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addIntArg(shadowAlpha);
    runner.addIntArg(highlightAlpha);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

} // namespace

// A negative amount mirrors the change around the input. For l = 100, weight 128, alpha 255 and
// shadow amount 50, the target is 199 and the strength 25, giving 124; amount -50 gives 76.
// Mirroring can leave 0..255, so callers must accept values outside the byte range.
int highlightShadowLightness(int l, int alpha, int ws, int wh, int shadowAlpha, int highlightAlpha)
{
    int e = l;
    if (shadowAlpha != 0) {
        const int v = repeatPasses(l, shadowAlpha, ws, alpha, [](int v) { return v >= 128 ? 255 : (v * 255) >> 7; });
        e = shadowAlpha > 0 ? v : 2 * l - v;
    }
    // Burning starts from the dodged value, so swapping the two steps would change the result.
    if (highlightAlpha != 0) {
        const int v = repeatPasses(e, highlightAlpha, wh, alpha,
                                   [](int v) { return v >= 128 ? 255 - (((255 - v) * 255) >> 7) : 0; });
        e = highlightAlpha > 0 ? v : 2 * e - v;
    }
    return e;
}

void kernelHighlightShadowMask(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::rows(req, band, true, &start, &end))
        return;
    const int w = std::min(req->srcWidth, req->dstWidth);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const quint32* in = src + qsizetype(y) * req->srcWidth;
        quint32* out = dst + qsizetype(y) * req->dstWidth;
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            // The channel weights add up to 32, hence the shift by 5. White gives 0, black 255 and
            // pure red 168; source alpha plays no part.
            const quint32 m = 255 - ((11 * ((p >> 16) & 0xff) + 16 * ((p >> 8) & 0xff) + 5 * (p & 0xff)) >> 5);
            out[x] = 0xff000000u | (m << 16) | (m << 8) | m;
        }
        worker->stepProgress(1);
    }
}

void kernelHighlightShadow(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const QImage* pattern = usablePattern(band, req);
    const int shadowAlpha = band.value(QStringLiteral("shadowAlpha")).toInt();
    const int highlightAlpha = band.value(QStringLiteral("highlightAlpha")).toInt();
    uchar highlight[256], shadow[256];
    weightTables(band.value(QStringLiteral("highlightGamma")).toDouble(),
                 band.value(QStringLiteral("shadowGamma")).toDouble(), highlight, shadow);
    // A GPU request ends here even when nothing could be run; it does not fall through to the row
    // loop.
    if (req->gpu) {
        if (pattern && gpuImagesUsable(req, worker))
            highlightShadowOnGpu(req, *pattern, highlight, shadow, shadowAlpha, highlightAlpha, worker);
        return;
    }
    int start, end;
    if (!pattern || !KernelRows::rows(req, band, true, &start, &end))
        return;
    const int w = std::min(req->srcWidth, req->dstWidth);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    // Opaque pixels depend only on lightness and mask: a band large enough to repay it looks
    // them up in a table of all 256 x 256 pairs instead of repeating the passes per pixel.
    std::vector<short> opaque;
    // The table costs 65536 evaluations, so it is built only from 262144 pixels up: at width 1920,
    // that takes 137 rows.
    if (qint64(end - start) * w >= 4 * 65536) {
        opaque.resize(65536);
        for (int k = 0; k < 256; ++k)
            for (int l = 0; l < 256; ++l)
                opaque[k * 256 + l] = short(
                    highlightShadowLightness(l, 255, shadow[k], 255 - highlight[k], shadowAlpha, highlightAlpha));
    }
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const quint32* in = src + qsizetype(y) * req->srcWidth;
        // The mask may be wider than the source, so its rows are found by its own stride.
        const auto* mask = reinterpret_cast<const quint32*>(pattern->constScanLine(y));
        quint32* out = dst + qsizetype(y) * req->dstWidth;
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const int a = int(p >> 24);
            const int k = int((mask[x] >> 16) & 0xff);
            int hue, sat, l;
            ColorUtil::rgbToHsl(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &hue, &sat, &l);
            // The table was built for alpha 255. Other alphas change the pass strength and need
            // the direct calculation.
            const int e = a == 255 && !opaque.empty()
                              ? int(opaque[k * 256 + l])
                              : highlightShadowLightness(l, a, shadow[k], 255 - highlight[k], shadowAlpha,
                                                         highlightAlpha);
            int r, g, b;
            ColorUtil::hslToRgb(hue, sat, e, &r, &g, &b);
            // A lightness pushed below 0 gives black, also for grey pixels.
            r = std::clamp(r, 0, a);
            g = std::clamp(g, 0, a);
            b = std::clamp(b, 0, a);
            // The clamps to alpha keep colour bytes within the premultiplied limit (200 at alpha
            // 128 becomes 128) and stop them spilling into neighbouring fields here.
            out[x] = (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
        worker->stepProgress(1);
    }
}
