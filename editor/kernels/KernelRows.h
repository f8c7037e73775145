#pragma once

// The row band of a request, the loop over it and the byte helpers the per-pixel kernels share.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/ImagePointer.h"

#include <QImage>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace KernelRows {

inline int bandInt(const QVariantMap& band, const char* key)
{
    return band.value(QLatin1String(key)).toInt();
}

inline float bandFloat(const QVariantMap& band, const char* key)
{
    return band.value(QLatin1String(key)).toFloat();
}

// The band's items ("startN" to "endN") limited to [0, count).
inline bool itemBand(const QVariantMap& band, int count, int* start, int* end)
{
    *start = std::max(0, bandInt(band, "startN"));
    *end = std::min(bandInt(band, "endN"), count);
    return *start < *end;
}

// Runs item(n) over [start, end), a progress step after each. With polls it stops between items
// once the run is canceled; without, it walks them all (a step whose result the next one reads whole).
template <class Item>
void forEachItem(int start, int end, FilterThreadWorker* worker, const FilterThreadWorkerReq* req, bool polls,
                 Item&& item)
{
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int n = start; n < end; ++n) {
        if (polls && worker->isCanceled())
            return;
        item(n);
        worker->stepProgress(1);
    }
}

template <class Item>
void forEachItem(int start, int end, FilterThreadWorker* worker, const FilterThreadWorkerReq* req, Item&& item)
{
    forEachItem(start, end, worker, req, true, std::forward<Item>(item));
}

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
        row(y, src + qsizetype(y) * req->srcWidth, dst ? dst + qsizetype(y) * req->dstWidth : nullptr);
        worker->stepProgress(1);
    }
}

// Rows handed out in runs: take() gives the first row of the next run until one lies at or past
// `total`; rows(from, to) does the run. Progress counts only the band's own share of rows, so
// every band still reaches its end however many runs it took.
constexpr int kSharedRowRun = 16;

template <class Take, class Rows>
void takeRowRuns(int total, int share, FilterThreadWorker* worker, Take&& take, Rows&& rows, int run = kSharedRowRun)
{
    int counted = 0;
    for (int from = take(); from < total; from = take()) {
        const int to = std::min(total, from + run);
        rows(from, to);
        const int step = std::min(to - from, share - counted);
        if (step > 0) {
            worker->stepProgress(step);
            counted += step;
        }
    }
    if (counted < share)
        worker->stepProgress(share - counted);
}

// Whether the request's bands share their rows (more than one at work); then first..last is
// the span of rows all of them cover together with start..end, none past limit.
// The bands' rows are "startY" to "endY", or other keys for bands of items.
inline bool sharedRowSpan(const FilterThreadWorkerReq* req, int start, int end, int limit, int* first, int* last,
                          const char* startKey = "startY", const char* endKey = "endY")
{
    if (req->activeBands <= 1 || req->bands.size() < req->activeBands)
        return false;
    *first = start;
    *last = end;
    for (int i = 0; i < req->activeBands; ++i) {
        const QVariantMap& other = req->bands.at(i);
        *first = std::min(*first, std::max(0, other.value(QLatin1String(startKey)).toInt()));
        *last = std::max(*last, std::min(limit, other.value(QLatin1String(endKey)).toInt()));
    }
    return true;
}

// Runs row(y, in, out) as forEachRow does, but with more than one band at work every band takes
// runs of rows from the span all bands cover until none are left, so a band held up on a busy
// machine does not hold up the rest; its progress still counts its own share. limit is the
// last row any band may reach; run is how many rows a band takes at a time.
template <class Row>
void forEachSharedRow(FilterThreadWorkerReq* req, int start, int end, int limit, FilterThreadWorker* worker,
                      Row&& row, int run = kSharedRowRun)
{
    int first = start, last = end;
    if (!sharedRowSpan(req, start, end, limit, &first, &last)) {
        forEachRow(req, start, end, worker, std::forward<Row>(row));
        return;
    }
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    takeRowRuns(
        last, end - start, worker, [&] { return first + req->rowsTaken.take(run); },
        [&](int from, int to) {
            for (int y = from; y < to; ++y)
                row(y, src + qsizetype(y) * req->srcWidth, dst ? dst + qsizetype(y) * req->dstWidth : nullptr);
        },
        run);
}

// Runs row(y) over rows start..end, counting progress per row when reports is set, and stops
// once the worker is cancelled.
template <class Row>
void forEachRowIndex(const FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker, bool reports,
                     Row&& row)
{
    if (reports)
        worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        row(y);
        if (reports)
            worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}

template <class Row>
void forEachRowIndex(const FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker, Row&& row)
{
    forEachRowIndex(req, start, end, worker, true, std::forward<Row>(row));
}

// Runs row(in, out) over the band's rows, counting progress, until the worker is cancelled.
template <class Row>
void forEachRowUntilCanceled(const FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker,
                             Row&& row)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        row(src + qsizetype(y) * req->srcWidth, dst + qsizetype(y) * req->dstWidth);
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Whether n floats from a and n floats from b share memory: a vector loop that writes one while
// it reads the other four at a time is safe only when they do not.
inline bool floatRowsOverlap(const float* a, const float* b, qsizetype n)
{
    const auto x = reinterpret_cast<quintptr>(a), y = reinterpret_cast<quintptr>(b);
    const auto bytes = quintptr(n) * sizeof(float);
    return x < y + bytes && y < x + bytes;
}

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

// An 8-bit side image of at least the source size that no other image shares, else null: the
// bands write it at once, so none of them may detach it.
inline QImage* sideMask(const QVariantMap& band, const char* key, const FilterThreadWorkerReq* req)
{
    auto* image = variantPointer<QImage>(band.value(QLatin1String(key)));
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
    return variantPointer<T>(band.value(QLatin1String(key)));
}

// The band's rows of a request whose source and destination have one size, as kernels that read
// neighbours while they write need.
inline bool sameSizeRowBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    if (!req->srcBits || !req->dstBits || req->srcWidth <= 0 || req->srcWidth != req->dstWidth ||
        req->srcHeight != req->dstHeight)
        return false;
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight);
    return *start < *end;
}

// The band's destination rows, for kernels whose destination pixels each read the source at a
// place of their own.
inline bool destinationRowBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    return *start < *end && req->srcBits && req->dstBits && req->srcWidth > 0 && req->srcHeight > 0 &&
           req->dstWidth > 0;
}

// Copies the band's rows of a same-sized request, counting progress per row.
inline void copyRows(const FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        std::copy_n(src + qsizetype(y) * req->srcWidth, req->srcWidth, dst + qsizetype(y) * req->srcWidth);
        worker->stepProgress(1);
    }
}

} // namespace KernelRows
