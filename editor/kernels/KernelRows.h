#pragma once

// The row band of a request and the loop over it, shared by the per-pixel kernels.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <QVariantMap>

#include <algorithm>

namespace KernelRows {

// The band's rows that lie in both images; false when there is nothing to write.
inline bool rowBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), std::min(req->srcHeight, req->dstHeight));
    return *start < *end && req->srcBits && req->dstBits;
}

inline int rowWidth(const FilterThreadWorkerReq* req)
{
    return std::min(req->srcWidth, req->dstWidth);
}

// A premultiplied pixel never has a colour above its alpha.
inline quint32 clampToAlpha(quint32 p)
{
    const quint32 a = p >> 24;
    return (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
           std::min(p & 0xff, a);
}

// Runs row(y, in, out) over the band's rows, counting progress per row.
template <class Row>
void forEachRow(const FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker, Row&& row)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        row(y, src + qsizetype(y) * req->srcWidth, dst + qsizetype(y) * req->dstWidth);
        worker->stepProgress(1);
    }
}

} // namespace KernelRows
