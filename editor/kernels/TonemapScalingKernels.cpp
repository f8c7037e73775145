/*
 * Rescales values in place, either by a constant factor or by a linear stretch of a given range.
 * Since the input is overwritten, each item must belong to exactly one band, and a second run
 * scales the result again. The factor or range arrives ready-made in the band's map and has to be
 * the same for all bands of a picture, or their borders would show.
 */
#include "editor/kernels/TonemapScalingKernels.h"

#include "editor/kernels/PlaneBands.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace PlaneBands;

void kernelTonemapMultiply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    const int w = intValue(band, "width");
    const float m = floatValue(band, "multiplier");
    int start = 0, end = 0;
    if (!red || !green || !blue || w <= 0 || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::Polls, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        // One factor for all three planes keeps the ratios between the channels: 0.2 and 0.4 times
        // 2 become 0.4 and 0.8.
        for (qsizetype i = o; i < o + w; ++i) {
            red[i] *= m;
            green[i] *= m;
            blue[i] *= m;
        }
    });
}

// The band is a range of element indices, so it may start or end inside a row.
void kernelTonemapNormalize(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    const float lo = floatValue(band, "min");
    // The stretch takes min to 0 and max to 1: with 2 and 6, a value of 3 becomes 0.25. Nothing is
    // clamped, so 8 becomes 1.5.
    const float d = floatValue(band, "max") - lo;
    int start = 0, end = 0;
    if (!red || !green || !blue || !items(band, &start, &end))
        return;
    // Progress is set up before the range is tested, so this also happens when there is nothing to
    // stretch.
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // An empty or NaN range has nothing to stretch.
    if (!(d > 0.0f))
        return;
    for (int n = start; n < end; ++n) {
        red[n] = (red[n] - lo) / d;
        green[n] = (green[n] - lo) / d;
        blue[n] = (blue[n] - lo) / d;
        worker->stepProgress(1);
    }
}

// With lo = 50 and d = 100, byte 90 becomes 0.4 * 255 = 102. The divisor d must be above zero,
// which the caller checks.
inline int stretchedByte(int c, float lo, float d)
{
    return KernelRows::roundByte(double((float(c) - lo) / d * 255.0f));
}

void kernelTonemapNormalizeRGB(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!destinationRows(req, band, &start, &end))
        return;
    // The limits are whole byte values, turned to float so that the division keeps its fraction.
    const float lo = float(intValue(band, "min"));
    const float d = float(intValue(band, "max")) - lo;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (!(d > 0.0f))
        return;
    const int w = req->dstWidth;
    // The pixels are read from the destination as well as written there, so the picture must
    // already be in it. Rows follow each other without padding.
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    for (int y = start; y < end; ++y) {
        quint32* row = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const quint32 p = row[x];
            // Bytes below the range would go negative; they read as 0, and colours stay within alpha.
            row[x] = KernelRows::argbLimited(KernelRows::alpha(p), stretchedByte(KernelRows::red(p), lo, d),
                                             stretchedByte(KernelRows::green(p), lo, d),
                                             stretchedByte(KernelRows::blue(p), lo, d));
        }
        worker->stepProgress(1);
    }
}

} // namespace

void registerTonemapScalingKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"TonemapNormalize", kernelTonemapNormalize},
        {"TonemapMultiply", kernelTonemapMultiply},
        {"TonemapNormalizeRGB", kernelTonemapNormalizeRGB},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
