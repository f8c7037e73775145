#include "editor/kernels/WarpKernel.h"

#include "editor/distort/WarpMeshEngine.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

#include <QMutexLocker>

using namespace KernelRows;

namespace {

void calc(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = e->size().width(), h = e->size().height();
    double* dx = e->dx();
    double* dy = e->dy();
    if (!dx || w <= 0 || h <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), h);
    if (start >= end)
        return;
    // Tables of the wrong length count as absent.
    const bool rows = e->right.size() == size_t(h) && e->left.size() == size_t(h);
    const bool cols = e->bottom.size() == size_t(w) && e->top.size() == size_t(w);
    int ox = 0, oy = 0;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // A single row or column has no blend across it: the first edge alone applies.
        const double ty = h > 1 ? y / (h - 1.0) : 0.0;
        for (int x = 0; x < w; ++x) {
            const qsizetype i = qsizetype(y) * w + x;
            if (rows) {
                const double t = w > 1 ? x / (w - 1.0) : 0.0;
                dx[i] += e->right[y].x() * t + (1 - t) * e->left[y].x();
                dy[i] += (1 - t) * e->left[y].y() + e->right[y].y() * t;
            }
            if (cols) {
                dx[i] += e->bottom[x].x() * ty + (1 - ty) * e->top[x].x();
                dy[i] += e->bottom[x].y() * ty + (1 - ty) * e->top[x].y();
            }
            const int px = SampleCoords::toInt(x + dx[i]);
            const int py = SampleCoords::toInt(y + dy[i]);
            ox = std::max({ox, -px, px - w});
            oy = std::max({oy, -py, py - h});
        }
        worker->stepProgress(1);
    }
    QMutexLocker locker(&e->lock);
    e->marginX = std::max(e->marginX, double(ox));
    e->marginY = std::max(e->marginY, double(oy));
}

// Splats reach cells around their displaced position, so rows of different bands meet in one
// cell, and the label rule makes the sums depend on order: the first band splats every row in
// order and the others only count their rows, which keeps any band count equal to one band.
void calcImage(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = e->size().width(), h = e->size().height();
    if (!e->dx() || !e->plane(0) || !req->srcBits || req->srcWidth != w || req->srcHeight != h)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), h);
    if (start >= end)
        return;
    int first = start, last = end;
    for (const QVariantMap& other : req->bands) {
        first = std::min(first, std::max(0, other.value(QStringLiteral("startY")).toInt()));
        last = std::max(last, std::min(other.value(QStringLiteral("endY")).toInt(), h));
    }
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (start != first) {
        worker->stepProgress(end - start);
        return;
    }
    const int order = band.value(QStringLiteral("order")).toInt();
    const int mapType = band.value(QStringLiteral("maptype")).toInt();
    const int minX = std::max(0, band.value(QStringLiteral("minX")).toInt());
    const int maxX = std::min(w - 1, band.value(QStringLiteral("maxX")).toInt());
    const int minY = band.value(QStringLiteral("minY")).toInt();
    const int maxY = band.value(QStringLiteral("maxY")).toInt();
    const bool layers = e->layerMap.size() == size_t(qsizetype(w) * h);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    for (int y = first; y < last; ++y) {
        if (order == -1) {
            for (int x = 0; x < w; ++x)
                e->splat(src, x, y, mapType);
        } else if (layers && y >= minY && y <= maxY) {
            const uchar* layer = e->layerMap.data() + qsizetype(y) * w;
            for (int x = minX; x <= maxX; ++x)
                if (layer[x] == order)
                    e->splat(src, x, y, mapType);
        }
        if (y < end)
            worker->stepProgress(1);
    }
}

void apply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = req->dstWidth;
    if (!req->dstBits || !e->plane(0) || e->canvasSize() != QSize(w, req->dstHeight))
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    if (start >= end)
        return;
    const float* red = e->plane(WarpMeshEngine::Red);
    const float* green = e->plane(WarpMeshEngine::Green);
    const float* blue = e->plane(WarpMeshEngine::Blue);
    const float* alpha = e->plane(WarpMeshEngine::Alpha);
    const float* weight = e->plane(WarpMeshEngine::Weight);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < w; ++x) {
            const qsizetype i = qsizetype(y) * w + x;
            const float wt = weight[i];
            if (wt == 0)
                continue;
            dst[i] = argbLimited(truncByte(alpha[i] / wt), truncByte(red[i] / wt), truncByte(green[i] / wt),
                                 truncByte(blue[i] / wt));
        }
        worker->stepProgress(1);
    }
}

} // namespace

void kernelWarp(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* engine = SampleCoords::pointer<WarpMeshEngine>(band, "engine");
    if (!engine)
        return;
    const QString func = band.value(QStringLiteral("func")).toString();
    if (func == QLatin1String("calc"))
        calc(req, band, worker, engine);
    else if (func == QLatin1String("calcImage"))
        calcImage(req, band, worker, engine);
    else if (func == QLatin1String("apply"))
        apply(req, band, worker, engine);
}
