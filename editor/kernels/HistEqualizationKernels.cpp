#include "HistEqualizationKernels.h"

#include "editor/color/FilterHistogramEqualizationEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBins = 128;

struct ColumnBand {
    int start = 0;
    int end = 0;
};

ColumnBand columnBand(const FilterThreadWorkerReq* req, const QVariantMap& band)
{
    ColumnBand b;
    b.start = std::max(0, band.value(QStringLiteral("startX")).toInt());
    b.end = std::min(band.value(QStringLiteral("endX")).toInt(), req->srcWidth);
    return b;
}

// Runs column(x) over the band, one progress step and one cancel poll after each column.
template <class Column>
void forEachColumn(const ColumnBand& b, FilterThreadWorker* worker, Column&& column)
{
    for (int x = b.start; x < b.end; ++x) {
        column(x);
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}

void prehist(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b,
             FilterThreadWorker* worker)
{
    auto* lightness = static_cast<qint16*>(qvariant_cast<void*>(band.value(QStringLiteral("srcdata"))));
    if (!lightness || !req->srcBits)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    forEachColumn(b, worker, [&](int x) {
        for (int y = 0; y < h; ++y) {
            const quint32 p = src[qsizetype(y) * w + x];
            const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), bl = int(p & 0xff);
            lightness[qsizetype(y) * w + x] = qint16((std::max({r, g, bl}) + std::min({r, g, bl}) + 1) / 2);
        }
    });
}

void calc(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b, FilterThreadWorker* worker)
{
    const auto* lightness = static_cast<const qint16*>(qvariant_cast<void*>(band.value(QStringLiteral("srcdata"))));
    auto* table = static_cast<quint16*>(qvariant_cast<void*>(band.value(QStringLiteral("histdata"))));
    const int w = req->srcWidth, h = req->srcHeight;
    if (!lightness || !table || w <= 0 || h <= 0)
        return;
    FilterHistogramEqualizationEngine engine;
    engine.setup(kBins, band.value(QStringLiteral("cliplevel")).toFloat(),
                 band.value(QStringLiteral("windowsize")).toInt());
    float mapping[kBins];
    forEachColumn(b, worker, [&](int x) {
        for (int y = 0; y < h; ++y) {
            engine.computeMapping(lightness, mapping, x, y, w, h);
            quint16* cell = table + (qsizetype(y) * w + x) * kBins;
            for (int k = 0; k < kBins; ++k)
                cell[k] = quint16(int(mapping[k] * 10000.0f));
        }
    });
}

void apply(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b,
           FilterThreadWorker* worker)
{
    const auto* table = static_cast<const quint16*>(qvariant_cast<void*>(band.value(QStringLiteral("histdata"))));
    const int wr = band.value(QStringLiteral("srcdatawidth")).toInt();
    const int hr = band.value(QStringLiteral("srcdataheight")).toInt();
    const int saturation = band.value(QStringLiteral("saturation")).toInt();
    const int w = req->srcWidth, h = req->srcHeight;
    if (!table || !req->srcBits || !req->dstBits || wr <= 0 || hr <= 0 || req->dstWidth != w || req->dstHeight != h)
        return;
    const float sx = float(wr) / float(w), sy = float(hr) / float(h);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    forEachColumn(b, worker, [&](int x) {
        const int gx = std::min(int(float(x) * sx), wr - 1);
        for (int y = 0; y < h; ++y) {
            const int gy = std::min(int(float(y) * sy), hr - 1);
            const quint32 p = src[qsizetype(y) * w + x];
            int hue, sat, light;
            ColorUtil::rgbToHsl(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &hue, &sat, &light);
            const int bin = std::min(int(float(light) * 0.5f), kBins - 1);
            const int m = table[(qsizetype(gy) * wr + gx) * kBins + bin];
            const float fraction = float(double(m) / 10000.0);
            // A stored value past 10000 would leave the lightness range.
            const int mapped = std::clamp(int(std::round(fraction * 255.0f)), 0, 255);
            if (saturation != 0)
                sat = std::clamp(int(float(sat) * float(saturation) / 100.0f + float(sat)), 0, 255);
            int r, g, bl;
            ColorUtil::hslToRgb(hue, sat, mapped, &r, &g, &bl);
            const quint32 a = p >> 24;
            dst[qsizetype(y) * w + x] = (a << 24) | (std::min(quint32(std::clamp(r, 0, 255)), a) << 16) |
                                        (std::min(quint32(std::clamp(g, 0, 255)), a) << 8) |
                                        std::min(quint32(std::clamp(bl, 0, 255)), a);
        }
    });
}

} // namespace

void kernelHistEqualization(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const ColumnBand b = columnBand(req, band);
    worker->initProgress(b.start, b.end, req->progressFrom, req->progressTo);
    if (b.start >= b.end)
        return;
    const QString mode = band.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("prehist"))
        prehist(req, band, b, worker);
    else if (mode == QLatin1String("calc"))
        calc(req, band, b, worker);
    else if (mode == QLatin1String("apply"))
        apply(req, band, b, worker);
}

void kernelHistEqualizationCPU(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const ColumnBand b = columnBand(req, band);
    worker->initProgress(b.start, b.end, req->progressFrom, req->progressTo);
    if (b.start < b.end && band.value(QStringLiteral("mode")).toString() == QLatin1String("calc"))
        calc(req, band, b, worker);
}
