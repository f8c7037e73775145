#include "LutKernels.h"

#include "filter/ColorUtil.h"
#include "filter/FilterThreadWorkerReq.h"
#include "common/pickers/Lut.h"
#include "filter/Lut3D.h"
#include "kernels/FilterThreadWorker.h"
#include "kernels/GpuPath.h"

#include <algorithm>

namespace {

struct RowBand {
    int start = 0;
    int end = 0;
};

RowBand rowBand(const FilterThreadWorkerReq* req, const QVariantMap& band)
{
    RowBand b;
    b.start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    b.end = std::min(band.value(QStringLiteral("endY")).toInt(), std::min(req->srcHeight, req->dstHeight));
    return b;
}

const Lut* lutParameter(const QVariantMap& band, const QString& key)
{
    const auto* lut = static_cast<const Lut*>(qvariant_cast<void*>(band.value(key)));
    return (lut && !lut->isIdentity()) ? lut : nullptr;
}

inline quint32 pack(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(std::min(r, a)) << 16) | (quint32(std::min(g, a)) << 8) |
           quint32(std::min(b, a));
}

} // namespace

void kernelLut(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (req->gpu) {
        // Reached only through "Blend" on a GPU run.
        gpuRunUnavailable(req, worker);
        return;
    }
    const RowBand rows = rowBand(req, band);
    if (rows.start >= rows.end || !req->srcBits || !req->dstBits)
        return;
    const bool grayscale = band.value(QStringLiteral("grayscale")).toBool();
    const Lut* rgb = lutParameter(band, QStringLiteral("lutRgb"));
    const Lut* hsl = lutParameter(band, QStringLiteral("lutHsl"));
    const int width = req->srcWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(rows.start, rows.end, req->progressFrom, req->progressTo);
    for (int y = rows.start; y < rows.end; ++y) {
        const quint32* in = src + qsizetype(y) * req->srcWidth;
        quint32* out = dst + qsizetype(y) * req->dstWidth;
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int a = int(p >> 24);
            int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            if (grayscale) {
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
                if (h >= 0) {
                    const int i = h * 255 / 359;
                    const int m = hsl->table(0)[i];
                    if (m != i)
                        h = m * 359 / 255;
                    s = hsl->table(1)[s];
                    l = hsl->table(2)[l];
                    ColorUtil::hslToRgb(h, s, l, &r, &g, &b);
                }
            }
            out[x] = pack(a, r, g, b);
        }
        worker->stepProgress(1);
    }
}

void kernelLutY(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* lut = static_cast<const Lut*>(qvariant_cast<void*>(band.value(QStringLiteral("lutYuv"))));
    if (!lut)
        return;
    if (req->gpu) {
        gpuRunUnavailable(req, worker);
        return;
    }
    const RowBand rows = rowBand(req, band);
    if (rows.start >= rows.end || !req->srcBits || !req->dstBits)
        return;
    const uchar* table = lut->table(0);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(rows.start, rows.end, req->progressFrom, req->progressTo);
    for (int y = rows.start; y < rows.end; ++y) {
        const quint32* in = src + qsizetype(y) * req->srcWidth;
        quint32* out = dst + qsizetype(y) * req->dstWidth;
        for (int x = 0; x < req->srcWidth; ++x) {
            const quint32 p = in[x];
            int yy, cb, cr, r, g, b;
            ColorUtil::rgbToYuv(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &yy, &cb, &cr);
            ColorUtil::yuvToRgb(table[yy], cb, cr, &r, &g, &b);
            out[x] = pack(int(p >> 24), r, g, b);
        }
        worker->stepProgress(1);
    }
}

void kernelLut3D(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* lut = static_cast<const Lut3D*>(qvariant_cast<void*>(band.value(QStringLiteral("lut"))));
    // Without a table there is nothing to map; the destination is left as it is.
    if (!lut || lut->isEmpty())
        return;
    const RowBand rows = rowBand(req, band);
    if (rows.start >= rows.end || !req->srcBits || !req->dstBits)
        return;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(rows.start, rows.end, req->progressFrom, req->progressTo);
    for (int y = rows.start; y < rows.end; ++y) {
        const quint32* in = src + qsizetype(y) * req->srcWidth;
        quint32* out = dst + qsizetype(y) * req->dstWidth;
        lut->mapRow(in, out, req->srcWidth);
        worker->stepProgress(1);
    }
}
