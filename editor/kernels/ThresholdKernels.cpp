/*
 * Reduces a band of rows to black and white or to greys from a table, keeping each pixel's alpha
 * and storing colours premultiplied. One kernel cuts a weighted luma at a fixed level; the other
 * looks up the difference between the source and a reference already in the destination. Both
 * return without writing when their band is refused.
 */
#include "editor/kernels/ThresholdKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>

using namespace KernelRows;

void kernelThresholdOtsu(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const int width = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const quint32 a = p >> 24;
            // The weights sum to 32, so opaque white gives 255 * 32 >> 5 = 255.
            const int l = (11 * red(p) + 16 * green(p) + 5 * blue(p)) >> 5;
            out[x] = l < amount ? a << 24 : a * 0x01010101u;
        }
    });
}

void kernelThreshold(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* table = pointer<const uchar>(band, "table");
    int start, end;
    // The destination holds the reference, so both images must have one size.
    if (!table || !sameSizeRowBand(req, band, &start, &end))
        return;
    const int width = req->srcWidth;
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 s = in[x];
            const int a = alpha(s);
            // Red stands for all channels; differences of -255..255 need a table of 511 entries.
            const int g = table[red(s) - red(out[x]) + 255];
            out[x] = (quint32(a) << 24) + quint32(std::min(g, a)) * 0x010101u;
        }
    });
}
