#pragma once

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <QImage>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

// Band helpers shared by the key, replacement, mixer and white-balance kernels.
namespace KeyRows {

inline int red(quint32 p) { return int((p >> 16) & 0xff); }
inline int green(quint32 p) { return int((p >> 8) & 0xff); }
inline int blue(quint32 p) { return int(p & 0xff); }
inline int alpha(quint32 p) { return int(p >> 24); }

inline quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Colour bytes limited to alpha, as premultiplied pixels need.
inline quint32 argbLimited(int a, int r, int g, int b)
{
    return argb(a, std::min(r, a), std::min(g, a), std::min(b, a));
}

inline quint32 limitedToAlpha(quint32 p)
{
    return argbLimited(alpha(p), red(p), green(p), blue(p));
}

// Truncates toward zero into 0..255; NaN and huge values stay inside the byte.
inline int truncByte(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : int(v);
}

// Rounds with halves going up into 0..255.
inline int roundByte(double v)
{
    return truncByte(std::floor(v + 0.5));
}

// The band's rows inside both images; false when there is nothing to do.
inline bool rows(const FilterThreadWorkerReq* req, const QVariantMap& band, bool needsDestination, int* start,
                 int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(),
                    needsDestination ? std::min(req->srcHeight, req->dstHeight) : req->srcHeight);
    return *start < *end && req->srcBits && req->srcWidth > 0 && (!needsDestination || req->dstBits);
}

// Pixels per row that both the source and the destination hold.
inline int width(const FilterThreadWorkerReq* req)
{
    return std::min(req->srcWidth, req->dstWidth);
}

// An 8-bit side image of at least the source size that no other image shares, else null: the
// bands write it at once, so none of them may detach it.
inline QImage* sideMask(const QVariantMap& band, const char* key, const FilterThreadWorkerReq* req)
{
    auto* image = static_cast<QImage*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
    if (!image || image->isNull() || image->depth() != 8 || image->width() < req->srcWidth ||
        image->height() < req->srcHeight || !image->isDetached())
        return nullptr;
    return image;
}

inline uchar* maskRow(QImage* image, int y)
{
    return image ? const_cast<uchar*>(image->constScanLine(y)) : nullptr;
}

template <class T>
T* pointer(const QVariantMap& band, const char* key)
{
    return static_cast<T*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

// Runs row(y, in, out) over the band's rows with one progress step per row.
template <class Row>
void forEachRow(const FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker, Row&& row)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        row(y, src + qsizetype(y) * req->srcWidth, dst ? dst + qsizetype(y) * req->dstWidth : nullptr);
        worker->stepProgress(1);
    }
}

} // namespace KeyRows
