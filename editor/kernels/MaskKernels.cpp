/*
 * Runs two per-pixel kernels over a band of rows: one passes source rows and the matching rows of
 * an already filtered picture to maskBlendRow, the other scales all four channels by an opacity
 * percentage. Both take their row range from rowBand and return without writing a pixel if it
 * refuses. Otherwise forEachRow hands rows to a lambda that works on srcWidth pixels.
 */
#include "editor/kernels/MaskKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/ImagePointer.h"
#include "imageworker/MaskKernels.h"
#include "editor/kernels/KernelRows.h"

#include <QImage>

#include <algorithm>

namespace {

using KernelRows::forEachRow;

bool rowBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    // The row lambdas produce srcWidth pixels, so a narrower destination row would be overrun.
    return KernelRows::rowBand(req, band, start, end) && req->dstWidth >= req->srcWidth;
}

} // namespace

void kernelMaskBlend(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const QImage* filtered = imagePointerValue(band.value(QStringLiteral("filterImagePtr")));
    int start, end;
    if (!filtered || !rowBand(req, band, &start, &end))
        return;
    // The filtered rows are read with the source's length: a smaller or narrower picture would be
    // read past its end.
    if (filtered->depth() != 32 || filtered->width() < req->srcWidth || filtered->height() < end)
        return;
    const bool inverted = band.value(QStringLiteral("inverted"), false).toBool();
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        maskBlendRow(in, reinterpret_cast<const quint32*>(filtered->constScanLine(y)), out, req->srcWidth, inverted);
    });
}

void kernelOpacity(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    // Outside 0..100 the factor would push channels past 255 or below 0.
    const int percent = std::clamp(band.value(QStringLiteral("opacity")).toInt(), 0, 100);
    // A missing opacity reads as 0, which turns the pixels fully transparent.
    const float f = float(percent) / 100.0f;
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < req->srcWidth; ++x) {
            const quint32 p = in[x];
            const quint32 a = quint32(float(p >> 24) * f);
            // Casts truncate, and the cap keeps colour at or below alpha, as premultiplied pixels
            // need: at 50 percent, alpha 100 and red 200 give 50 and min(100, 50) = 50.
            const quint32 r = std::min(quint32(float((p >> 16) & 0xff) * f), a);
            const quint32 g = std::min(quint32(float((p >> 8) & 0xff) * f), a);
            const quint32 b = std::min(quint32(float(p & 0xff) * f), a);
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    });
}
