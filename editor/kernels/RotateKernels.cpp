#include "editor/kernels/RotateKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/ImageSamplers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool destinationBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    return *start < *end && req->srcBits && req->dstBits && req->srcWidth > 0 && req->srcHeight > 0 &&
           req->dstWidth > 0;
}

// Source over the destination's background; colours end limited to the resulting alpha.
inline quint32 over(quint32 s, quint32 d)
{
    const quint32 as = s >> 24;
    if (as == 255)
        return s;
    const quint32 k = 255 - as;
    const quint32 a = std::min<quint32>(as + (d >> 24) * k / 255, 255);
    const quint32 r = std::min(((s >> 16) & 0xff) + ((d >> 16) & 0xff) * k / 255, a);
    const quint32 g = std::min(((s >> 8) & 0xff) + ((d >> 8) & 0xff) * k / 255, a);
    const quint32 b = std::min((s & 0xff) + (d & 0xff) * k / 255, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Two channels of a pixel in the low halves of two 32-bit lanes.
inline quint64 spreadLow(quint32 p)
{
    return quint64(p & 0xffu) | (quint64(p & 0xff0000u) << 16);
}

inline quint64 spreadHigh(quint32 p)
{
    return quint64((p >> 8) & 0xffu) | (quint64((p >> 8) & 0xff0000u) << 16);
}

// The interior case of sampleBilinear with its 8-bit weights, two channels per 64-bit word.
inline quint32 bilinearInside(const quint32* pixels, int width, float x, float y)
{
    const int x0 = int(x);
    const int y0 = int(y);
    const quint64 wx = quint64(int((x - float(x0)) * 256));
    const quint64 wy = quint64(int((y - float(y0)) * 256));
    const quint32* row0 = pixels + qsizetype(y0) * width + x0;
    const quint32* row1 = row0 + width;
    const quint32 p00 = row0[0], p10 = row0[1], p01 = row1[0], p11 = row1[1];
    if (p00 == p10 && p00 == p01 && p00 == p11)
        return p00;
    const quint64 mask = 0x000000ff000000ffull;
    const quint64 lowTop = spreadLow(p00) * (256 - wx) + spreadLow(p10) * wx;
    const quint64 lowBottom = spreadLow(p01) * (256 - wx) + spreadLow(p11) * wx;
    const quint64 highTop = spreadHigh(p00) * (256 - wx) + spreadHigh(p10) * wx;
    const quint64 highBottom = spreadHigh(p01) * (256 - wx) + spreadHigh(p11) * wx;
    const quint64 low = ((lowTop * (256 - wy) + lowBottom * wy) >> 16) & mask;
    const quint64 high = ((highTop * (256 - wy) + highBottom * wy) >> 16) & mask;
    return quint32(low | (low >> 16)) | (quint32(high | (high >> 16)) << 8);
}

// Destination rows turned in blocks, so each source row is read in runs of this many pixels.
constexpr int kTurnBlock = 32;

} // namespace

void kernelRotate90x(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!destinationBand(req, band, &start, &end))
        return;
    const int angle = band.value(QStringLiteral("angle")).toInt();
    const int sw = req->srcWidth, sh = req->srcHeight, dw = req->dstWidth, dh = req->dstHeight;
    const bool quarter = angle == 90 || angle == 270;
    const int f = quarter ? (sw - dh) / 2 : (sw - dw) / 2;
    const int r = quarter ? (sh - dw) / 2 : (sh - dh) / 2;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);

    if (!quarter) {
        const bool half = angle == 180;
        for (int y = start; y < end; ++y) {
            const int row = half ? sh - r - 1 - y : r + y;
            quint32* out = dst + qsizetype(y) * dw;
            const quint32* in = row >= 0 && row < sh ? src + qsizetype(row) * sw : nullptr;
            for (int x = 0; x < dw; ++x) {
                const int col = half ? sw - f - 1 - x : f + x;
                out[x] = over(in && col >= 0 && col < sw ? in[col] : 0u, out[x]);
            }
            worker->stepProgress(1);
        }
        return;
    }

    // A destination row walks down (90) or up (270) a source column: blocks of destination rows
    // read short runs of each source row instead.
    for (int y0 = start; y0 < end; y0 += kTurnBlock) {
        const int y1 = std::min(y0 + kTurnBlock, end);
        for (int x = 0; x < dw; ++x) {
            const int row = angle == 90 ? sh - r - 1 - x : r + x;
            const quint32* in = row >= 0 && row < sh ? src + qsizetype(row) * sw : nullptr;
            quint32* out = dst + qsizetype(y0) * dw + x;
            for (int y = y0; y < y1; ++y, out += dw) {
                const int col = angle == 90 ? f + y : sw - f - 1 - y;
                *out = over(in && col >= 0 && col < sw ? in[col] : 0u, *out);
            }
        }
        worker->stepProgress(y1 - y0);
    }
}

void kernelRotate(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!destinationBand(req, band, &start, &end))
        return;
    const float ssx = band.value(QStringLiteral("ssx")).toFloat();
    const float ssy = band.value(QStringLiteral("ssy")).toFloat();
    const float c = band.value(QStringLiteral("cosAngle")).toFloat();
    const float s = band.value(QStringLiteral("sinAngle")).toFloat();
    const float cox = band.value(QStringLiteral("centerOffsetX")).toFloat();
    const float coy = band.value(QStringLiteral("centerOffsetY")).toFloat();
    // One row offset for every band: the floor, so small negative offsets do not split bands.
    const double rowOffset = std::floor(double(ssy));
    const double columnOffset = std::trunc(double(ssx));
    if (!std::isfinite(rowOffset) || !std::isfinite(columnOffset) || std::abs(rowOffset) > 1.0e9 ||
        std::abs(columnOffset) > 1.0e9)
        return;
    const int r = int(rowOffset);
    const int X0 = int(columnOffset);
    const int sw = req->srcWidth, sh = req->srcHeight, dw = req->dstWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const float right = float(sw - 1), bottom = float(sh - 1);

    // X * cos and X * sin per column, the same products the per-pixel form rounds.
    std::vector<float> xc(static_cast<size_t>(dw)), xs(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x) {
        const float X = float(qint64(X0) + x);
        xc[size_t(x)] = X * c;
        xs[size_t(x)] = X * s;
    }
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const float Y = float(qint64(y) + r);
        const float yc = Y * c, ys = Y * s;
        quint32* out = dst + qsizetype(y) * dw;
        for (int x = 0; x < dw; ++x) {
            const float sx = xc[size_t(x)] + ys + cox;
            const float sy = yc - xs[size_t(x)] + coy;
            quint32 sample;
            if (sx >= 0.0f && sy >= 0.0f && sx < right && sy < bottom)
                sample = bilinearInside(src, sw, sx, sy);
            else if (!(sx >= -1.0f && sy >= -1.0f && sx <= float(sw) && sy <= float(sh)))
                sample = 0;
            else
                sample = sampleBilinear(src, sw, sh, sx, sy, 0, 0);
            out[x] = over(sample, out[x]);
        }
        worker->stepProgress(1);
    }
}
