#pragma once

// Band keys, values and the row loop of the kernels that work on float planes.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace PlaneBands {

using KernelRows::pointer;

inline int intValue(const QVariantMap& band, const char* key)
{
    return band.value(QLatin1String(key)).toInt();
}

inline float floatValue(const QVariantMap& band, const char* key)
{
    return band.value(QLatin1String(key)).toFloat();
}

// The band's items [startN, endN); false when it is empty.
inline bool items(const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, intValue(band, "startN"));
    *end = intValue(band, "endN");
    return *start < *end;
}

// The band's source rows [startY, endY) of an image kernel.
inline bool sourceRows(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, intValue(band, "startY"));
    *end = std::min(intValue(band, "endY"), req->srcHeight);
    return *start < *end && req->srcBits && req->srcWidth > 0;
}

// The band's destination rows [startY, endY) of an image kernel.
inline bool destinationRows(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, intValue(band, "startY"));
    *end = std::min(intValue(band, "endY"), req->dstHeight);
    return *start < *end && req->dstBits && req->dstWidth > 0;
}

enum class Cancel { Polls, RunsToEnd };

// Runs item(n) over [start, end), stepping progress after each item; a polling kernel leaves
// after the item during which the run was canceled.
template <class Item>
void forEach(int start, int end, FilterThreadWorker* worker, const FilterThreadWorkerReq* req, Cancel cancel,
             Item&& item)
{
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int n = start; n < end; ++n) {
        item(n);
        worker->stepProgress(1);
        if (cancel == Cancel::Polls && worker->isCanceled())
            return;
    }
}

// Nearest 8-bit code of a value in 0..1 with halves going up, kept inside a 256-entry table.
inline int code(float v)
{
    const float x = std::floor(v * 255.0f + 0.5f);
    if (!(x > 0.0f))
        return 0;
    return x >= 255.0f ? 255 : int(x);
}

} // namespace PlaneBands
