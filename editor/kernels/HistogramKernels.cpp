#include "editor/kernels/HistogramKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/Histogram.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"

#include <QMutexLocker>

#include <algorithm>
#include <memory>

namespace {

// The source rows of the band; these kernels never touch the destination.
bool sourceRows(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight);
    return *start < *end && req->srcBits;
}

Histogram* histogramParameter(const QVariantMap& band)
{
    return static_cast<Histogram*>(qvariant_cast<void*>(band.value(QStringLiteral("histogram"))));
}

// Counts count(pixel, local) over the band into a private histogram, then merges it once.
template <class Count>
void countRows(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, Count&& count)
{
    Histogram* target = histogramParameter(band);
    if (!target)
        return;
    int start, end;
    if (!sourceRows(req, band, &start, &end))
        return;
    auto local = std::make_unique<Histogram>();
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const quint32* in = src + qsizetype(y) * req->srcWidth;
        for (int x = 0; x < req->srcWidth; ++x)
            count(in[x], local->counts);
        worker->stepProgress(1);
    }
    target->add(*local);
}

} // namespace

void kernelHistogram(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    countRows(req, band, worker, [](quint32 p, int (*counts)[256]) {
        ++counts[0][(p >> 16) & 0xff];
        ++counts[1][(p >> 8) & 0xff];
        ++counts[2][p & 0xff];
    });
}

void kernelHistogramGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    countRows(req, band, worker, [](quint32 p, int (*counts)[256]) {
        const int g = (11 * int((p >> 16) & 0xff) + 16 * int((p >> 8) & 0xff) + 5 * int(p & 0xff)) >> 5;
        ++counts[0][g];
    });
}

void kernelHistogramYuv(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (!histogramParameter(band))
        return;
    if (req->gpu) {
        // The OpenCL road adds nothing; the CPU rerun counts.
        gpuRunUnavailable(req, worker);
        return;
    }
    countRows(req, band, worker, [](quint32 p, int (*counts)[256]) {
        int y, cb, cr;
        ColorUtil::rgbToYuv(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &y, &cb, &cr);
        ++counts[0][y];
        ++counts[1][cb];
        ++counts[2][cr];
    });
}

void kernelHistogramRGB(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt();
    auto* target = static_cast<qint32*>(qvariant_cast<void*>(band.value(QStringLiteral("histogram"))));
    const auto* src = static_cast<const uchar*>(qvariant_cast<void*>(band.value(QStringLiteral("src"))));
    if (!target || !src || bytes < 3)
        return;
    qint32 local[256] = {};
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        const uchar* p = src + qsizetype(r) * width * bytes;
        for (int x = 0; x < width; ++x, p += bytes) {
            ++local[p[0]];
            ++local[p[1]];
            ++local[p[2]];
        }
        // The rows counted before a cancel still reach the caller's table.
        if (worker->isCanceled())
            break;
        worker->stepProgress(1);
    }
    QMutex* mutex = worker->sharedMutex();
    if (mutex)
        mutex->lock();
    for (int i = 0; i < 256; ++i)
        target[i] += local[i];
    if (mutex)
        mutex->unlock();
}
