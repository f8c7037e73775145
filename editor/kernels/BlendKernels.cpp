#include "editor/kernels/BlendKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "common/pickers/Lut.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/LutKernels.h"
#include "editor/kernels/KernelRows.h"

#include <QImage>

#include <algorithm>

namespace {

using KernelRows::clampToAlpha;
using KernelRows::rowBand;
using KernelRows::forEachRow;

// The whole image on the device: the pattern tiled from the image origin, as the CPU form does.
void blendOnGpu(FilterThreadWorkerReq* req, const QImage& layer, int mode, int alpha, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("blend.cl"), QStringLiteral("blend"), w, h, 4, 1))
        return;
    runner.setImages(req->srcBits, req->dstBits, w, h);
    const int pw = layer.width(), ph = layer.height();
    runner.defineExtraBuffer(0, quint64(pw) * quint64(ph) * 4, 0);
    runner.setExtraData(0, layer.constBits());
    runner.addSourceArg();
    runner.addDestArg();
    runner.addExtraArg(0, false, 0, 0, 0);
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addIntArg(pw);
    runner.addIntArg(ph);
    runner.addRealOffsetArg();
    runner.addIntArg(mode);
    runner.addIntArg(alpha);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

void blendBloomOnGpu(FilterThreadWorkerReq* req, int mode, int alpha, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("blend.cl"), QStringLiteral("blendbloom"), w, h, 4, 1))
        return;
    runner.setSource(req->srcBits, w, h);
    runner.setDest(req->dstBits, w, h, true);
    runner.addSourceArg();
    runner.addDestArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addIntArg(mode);
    runner.addIntArg(alpha);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

} // namespace

void kernelBlend(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* pattern = static_cast<const QImage*>(qvariant_cast<void*>(band.value(QStringLiteral("pattern"))));
    const int mode = ColorUtil::blendModeFromName(band.value(QStringLiteral("blendMode")).toString());
    const int alpha = band.value(QStringLiteral("alpha")).toInt();
    if (!pattern || pattern->isNull()) {
        // Self-blend: one table per level, applied by the "Lut" kernel.
        uchar table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = uchar(std::clamp(ColorUtil::blendSelf(v, mode, alpha), 0, 255));
        const Lut lut(table, table, table);
        QVariantMap copy = band;
        copy.insert(QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void*>(const_cast<Lut*>(&lut))));
        kernelLut(req, copy, worker);
        return;
    }
    const QImage layer = pattern->format() == QImage::Format_ARGB32_Premultiplied
                             ? *pattern
                             : pattern->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            blendOnGpu(req, layer, mode, alpha, worker);
        return;
    }
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int pw = layer.width(), ph = layer.height();
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const auto* patternRow = reinterpret_cast<const quint32*>(layer.constScanLine(y % ph));
        for (int x = 0; x < req->srcWidth; ++x)
            out[x] = clampToAlpha(ColorUtil::blendPixel(in[x], patternRow[x % pw], mode, alpha));
    });
}

void kernelBlendBloom(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int mode = ColorUtil::blendModeFromName(band.value(QStringLiteral("blendMode")).toString());
    const int alpha = band.value(QStringLiteral("alpha")).toInt();
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            blendBloomOnGpu(req, mode, alpha, worker);
        return;
    }
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < req->srcWidth; ++x)
            out[x] = clampToAlpha(ColorUtil::blendPixel(in[x], out[x], mode, alpha));
    });
}

void kernelBlendColor(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const quint32 colour = band.value(QStringLiteral("color")).toUInt();
    const int mode = ColorUtil::blendModeFromName(band.value(QStringLiteral("blend")).toString());
    const int alpha = band.value(QStringLiteral("alpha")).toInt();
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < req->srcWidth; ++x)
            out[x] = clampToAlpha(ColorUtil::blendPixel(in[x], colour, mode, alpha));
    });
}

void kernelBlendImage(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int mode = ColorUtil::blendModeFromName(band.value(QStringLiteral("blend")).toString());
    const int alpha = band.value(QStringLiteral("alpha")).toInt();
    const bool reverse = band.value(QStringLiteral("reverseorder")).toBool();
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    const auto* image = static_cast<const quint32*>(qvariant_cast<void*>(band.value(QStringLiteral("image"))));
    const quint32* layer = image ? image : src;
    if (layer == src && !reverse && (mode < ColorUtil::Hue || mode > ColorUtil::Luminosity)) {
        // A pixel blended with itself in a per-channel mode: each channel's result depends on its
        // level alone (the opacity is the same whatever the alpha), so one table gives it.
        uchar table[256];
        for (int v = 0; v < 256; ++v) {
            const quint32 grey = 0xff000000u | (quint32(v) << 16) | (quint32(v) << 8) | quint32(v);
            table[v] = uchar(ColorUtil::blendPixel(grey, grey, mode, alpha) & 0xff);
        }
        const Lut lut(table, table, table);
        QVariantMap copy = band;
        copy.insert(QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void*>(const_cast<Lut*>(&lut))));
        kernelLut(req, copy, worker);
        return;
    }
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const quint32* top = layer + qsizetype(y) * req->srcWidth;
        for (int x = 0; x < req->srcWidth; ++x) {
            if (!reverse) {
                out[x] = clampToAlpha(ColorUtil::blendPixel(in[x], top[x], mode, alpha));
            } else {
                const quint32 c = ColorUtil::blendPixel(top[x], in[x], mode, 100);
                out[x] = clampToAlpha(ColorUtil::blendPixel(in[x], c, ColorUtil::Normal, alpha));
            }
        }
    });
}
