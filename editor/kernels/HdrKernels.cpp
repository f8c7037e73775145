#include "editor/kernels/HdrKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T>
T* pointerValue(const QVariantMap& band, const char* key)
{
    return static_cast<T*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

// One smoothing step in 8.8 fixed point; 32-bit unsigned on purpose, as the decay is 16-bit.
inline quint32 blurStep(quint32 t, quint32 a, quint32 f, uchar& p)
{
    t = (t * a + quint32(p) * 256u * f) >> 16;
    p = uchar(t >> 8);
    return t;
}

void blurLine(uchar* data, qsizetype n, qsizetype stride, quint32 a)
{
    if (n <= 0)
        return;
    const quint32 f = 65535u - a;
    quint32 t = quint32(data[0]) * 256u;
    for (qsizetype i = 1; i < n; ++i)
        t = blurStep(t, a, f, data[i * stride]);
    for (qsizetype i = n - 1; i >= 1; --i)
        t = blurStep(t, a, f, data[i * stride]);
}

} // namespace

void kernelHDRMean(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt();
    const auto* src = pointerValue<const uchar>(band, "src");
    auto* dst = pointerValue<uchar>(band, "dst");
    if (!src || !dst || bytes < 3)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        const uchar* p = src + qsizetype(r) * width * bytes;
        uchar* m = dst + qsizetype(r) * width;
        for (int x = 0; x < width; ++x, p += bytes)
            m[x] = uchar(std::floor((double(p[0]) + double(p[1]) + double(p[2])) / 3.0 + 0.5));
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

void kernelHDRBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* data = pointerValue<uchar>(band, "data");
    const quint32 a = band.value(QStringLiteral("a")).toUInt();
    const int width = std::max(0, int(req->srcWidth));
    const int height = std::max(0, int(req->srcHeight));
    if (!data || a >= 65536u)
        return;
    const bool rows = band.value(QStringLiteral("pass")).toInt() == 1;
    const int start = std::max(0, band.value(rows ? QStringLiteral("startY") : QStringLiteral("startX")).toInt());
    const int end = std::min(rows ? height : width,
                             band.value(rows ? QStringLiteral("endY") : QStringLiteral("endX")).toInt());
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int i = start; i < end; ++i) {
        if (rows)
            blurLine(data + qsizetype(i) * width, width, 1, a);
        else
            blurLine(data + i, height, width, a);
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

void kernelHDRLookup(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt() == 3 ? 3 : 4;
    auto* image = pointerValue<uchar>(band, "image");
    const auto* mean = pointerValue<const uchar>(band, "blurimage");
    const auto* table = pointerValue<const uchar>(band, "table");
    if (!image || !mean || !table)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        uchar* p = image + qsizetype(r) * width * bytes;
        const uchar* m = mean + qsizetype(r) * width;
        for (int x = 0; x < width; ++x, p += bytes) {
            const uchar* row = table + m[x];
            p[0] = row[int(p[0]) << 8];
            p[1] = row[int(p[1]) << 8];
            p[2] = row[int(p[2]) << 8];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}
