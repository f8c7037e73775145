/*
 * Maps pixels through lookup tables: one per RGB channel, a set for hue, saturation and lightness,
 * one for luma alone, or a three-dimensional one. kernelLut and kernelLutY hand the picture to a
 * GPU program when the request asks for it and otherwise work on the rows of a band, with a faster
 * path when only the RGB set is in use. The tables are borrowed through pointers in the band and
 * must outlive the call. On the CPU these two kernels hold each colour at or below alpha, as
 * premultiplied pixels need.
 */
#include "editor/kernels/LutKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "common/pickers/Lut.h"
#include "editor/filter/Lut3D.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <atomic>

namespace {

// An identity table counts as absent, so a null answer means the stage can be skipped. The band
// carries a bare pointer; nothing here owns or frees the table.
const Lut* lutParameter(const QVariantMap& band, const QString& key)
{
    const auto* lut = static_cast<const Lut*>(qvariant_cast<void*>(band.value(key)));
    return (lut && !lut->isIdentity()) ? lut : nullptr;
}

// A table can lift a premultiplied colour past its alpha, so each one is cut to it: alpha 128 with
// a mapped red of 200 is stored as 128.
inline quint32 pack(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(std::min(r, a)) << 16) | (quint32(std::min(g, a)) << 8) |
           quint32(std::min(b, a));
}

void lutOnGpu(FilterThreadWorkerReq* req, bool grayscale, const Lut* rgb, const Lut* hsl, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("lut.cl"), QStringLiteral("lut"), w, h, 4, 1))
        return;
    // A table set not in use stays all zero.
    uchar rgbTables[768] = {};
    uchar hslTables[768] = {};
    for (int c = 0; c < 3; ++c) {
        if (rgb)
            std::copy(rgb->table(c), rgb->table(c) + 256, rgbTables + 256 * c);
        if (hsl)
            std::copy(hsl->table(c), hsl->table(c) + 256, hslTables + 256 * c);
    }
    runner.setImages(req->srcBits, req->dstBits, w, h);
    runner.defineExtraBuffer(0, sizeof(rgbTables), 0);
    runner.setExtraData(0, rgbTables);
    runner.defineExtraBuffer(1, sizeof(hslTables), 0);
    runner.setExtraData(1, hslTables);
    runner.addSourceArg();
    runner.addDestArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addIntArg(grayscale ? 1 : 0);
    // These flags tell the program which sets were given, since a zeroed set looks the same as one
    // that maps everything to 0.
    runner.addIntArg(rgb ? 1 : 0);
    runner.addIntArg(hsl ? 1 : 0);
    runner.addExtraArg(0, false, 0, 0, 0);
    runner.addExtraArg(1, false, 0, 0, 0);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

void lutYOnGpu(FilterThreadWorkerReq* req, const Lut* lut, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("luty.cl"), QStringLiteral("luty"), w, h, 4, 2))
        return;
    runner.setImages(req->srcBits, req->dstBits, w, h);
    runner.defineExtraBuffer(0, 256, 0);
    runner.setExtraData(0, lut->table(0));
    runner.addSourceArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addExtraArg(0, false, 0, 0, 0);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

// Rows of this many are taken at a time from a counter all bands share.
void lutRowsRgb(FilterThreadWorkerReq* req, int start, int end, const Lut& lut, std::atomic<int>* shared,
                FilterThreadWorker* worker)
{
    const LutRowTables tables(lut);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int width = req->srcWidth;
    auto mapRows = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            tables.mapRow(src + qsizetype(y) * req->srcWidth, dst + qsizetype(y) * req->dstWidth, width);
    };
    // With no shared counter the band maps just its own rows, one at a time so that progress moves
    // with each.
    if (!shared) {
        for (int y = start; y < end; ++y) {
            mapRows(y, y + 1);
            worker->stepProgress(1);
        }
        return;
    }
    // Every band takes runs of the whole picture until none are left, so a band held up on a
    // busy machine does not hold up the rest; its progress still counts its own share.
    const int total = std::min(req->srcHeight, req->dstHeight);
    // Relaxed order is enough here: fetch_add alone gives each run to a single taker, and the rows
    // do not depend on one another.
    KernelRows::takeRowRuns(
        total, end - start, worker,
        [&] { return shared->fetch_add(KernelRows::kSharedRowRun, std::memory_order_relaxed); }, mapRows);
}

} // namespace

LutRowTables::LutRowTables(const Lut& lut)
{
    // Each entry is shifted to its channel's place beforehand, so a mapped pixel is three lookups
    // joined with OR. A red of 200 that maps to 16 is stored as 0x100000.
    for (int i = 0; i < 256; ++i) {
        red[i] = quint32(lut.red[i]) << 16;
        green[i] = quint32(lut.green[i]) << 8;
        blue[i] = quint32(lut.blue[i]);
    }
}

void LutRowTables::mapRow(const quint32* in, quint32* out, int width) const
{
    int x = 0;
    // Four at a time while all four are opaque: the common case of a photo.
    for (; x + 4 <= width; x += 4) {
        const quint32 p0 = in[x], p1 = in[x + 1], p2 = in[x + 2], p3 = in[x + 3];
        // The AND of four pixels keeps a top byte of 0xff only if all four have it, so one test
        // covers their alphas. Opaque pixels then need no limiting, as a table byte cannot pass
        // 255.
        if (Q_UNLIKELY((p0 & p1 & p2 & p3) < 0xff000000u)) {
            mapPixels(in + x, out + x, 4);
            continue;
        }
        out[x] = 0xff000000u | red[(p0 >> 16) & 0xff] | green[(p0 >> 8) & 0xff] | blue[p0 & 0xff];
        out[x + 1] = 0xff000000u | red[(p1 >> 16) & 0xff] | green[(p1 >> 8) & 0xff] | blue[p1 & 0xff];
        out[x + 2] = 0xff000000u | red[(p2 >> 16) & 0xff] | green[(p2 >> 8) & 0xff] | blue[p2 & 0xff];
        out[x + 3] = 0xff000000u | red[(p3 >> 16) & 0xff] | green[(p3 >> 8) & 0xff] | blue[p3 & 0xff];
    }
    // Up to three pixels are left: a width of 10 makes two groups and leaves 2. A width below 4
    // comes here whole.
    mapPixels(in + x, out + x, width - x);
}

void LutRowTables::mapPixels(const quint32* in, quint32* out, int n) const
{
    for (int x = 0; x < n; ++x) {
        const quint32 p = in[x];
        const quint32 q = red[(p >> 16) & 0xff] | green[(p >> 8) & 0xff] | blue[p & 0xff];
        out[x] = pack(int(p >> 24), int(q >> 16), int((q >> 8) & 0xff), int(q & 0xff));
    }
}

void kernelLut(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const bool grayscale = band.value(QStringLiteral("grayscale")).toBool();
    const Lut* rgb = lutParameter(band, QStringLiteral("lutRgb"));
    const Lut* hsl = lutParameter(band, QStringLiteral("lutHsl"));
    if (req->gpu) {
        // Reached only through "Blend" on a GPU run.
        if (gpuImagesUsable(req, worker))
            lutOnGpu(req, grayscale, rgb, hsl, worker);
        // The return holds even when the images are not usable: a GPU request does not fall back
        // to the CPU path below.
        return;
    }
    int start, end;
    if (!KernelRows::rowBand(req, band, &start, &end))
        return;
    const int width = req->srcWidth;
    if (rgb && !grayscale && !hsl) {
        // lutRowsRgb sets no progress range of its own, so it must be set before the call.
        worker->initProgress(start, end, req->progressFrom, req->progressTo);
        auto* shared = variantPointer<std::atomic<int>>(band.value(QStringLiteral("sharedRows")));
        lutRowsRgb(req, start, end, *rgb, shared, worker);
        return;
    }
    KernelRows::forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int a = int(p >> 24);
            int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            if (grayscale) {
                // Truncated, not rounded: 100, 150, 200 gives about 140.75 and so 140. Grey is
                // made before the tables, so separate channel tables can still colour it.
                const int grey = int(float(r) * 0.299f + float(g) * 0.587f + float(b) * 0.114f);
                r = g = b = grey;
            }
            if (rgb) {
                r = rgb->red[r];
                g = rgb->green[g];
                b = rgb->blue[b];
            }
            if (hsl) {
                int h, s, l;
                ColorUtil::rgbToHsl(r, g, b, &h, &s, &l);
                // A hue below 0 would index before the table, so such a pixel passes this stage
                // unchanged.
                if (h >= 0) {
                    const int i = h * 255 / 359;
                    const int m = hsl->table(0)[i];
                    // Hue 180 falls on entry 127, and going back from 127 gives 178. An entry that
                    // maps to itself therefore keeps the exact hue rather than losing it to
                    // rounding.
                    if (m != i)
                        h = m * 359 / 255;
                    s = hsl->table(1)[s];
                    l = hsl->table(2)[l];
                    ColorUtil::hslToRgb(h, s, l, &r, &g, &b);
                }
            }
            out[x] = pack(a, r, g, b);
        }
    });
}

void kernelLutY(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* lut = static_cast<const Lut*>(qvariant_cast<void*>(band.value(QStringLiteral("lutYuv"))));
    if (!lut)
        return;
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            lutYOnGpu(req, lut, worker);
        return;
    }
    int start, end;
    if (!KernelRows::rowBand(req, band, &start, &end))
        return;
    const uchar* table = lut->table(0);
    KernelRows::forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < req->srcWidth; ++x) {
            const quint32 p = in[x];
            int yy, cb, cr, r, g, b;
            ColorUtil::rgbToYuv(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &yy, &cb, &cr);
            // Only the luma goes through the table; cb and cr are passed on as they came.
            ColorUtil::yuvToRgb(table[yy], cb, cr, &r, &g, &b);
            out[x] = pack(int(p >> 24), r, g, b);
        }
    });
}

void kernelLut3D(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* lut = static_cast<const Lut3D*>(qvariant_cast<void*>(band.value(QStringLiteral("lut"))));
    // Without a table there is nothing to map; the destination is left as it is.
    if (!lut || lut->isEmpty())
        return;
    int start, end;
    if (!KernelRows::rowBand(req, band, &start, &end))
        return;
    // Rows are mapped independently and the table is only read, so the order in which rows are
    // taken does not change the picture.
    KernelRows::forEachSharedRow(req, start, end, std::min(req->srcHeight, req->dstHeight), worker,
                                 [&](int, const quint32* in, quint32* out) { lut->mapRow(in, out, req->srcWidth); });
}
