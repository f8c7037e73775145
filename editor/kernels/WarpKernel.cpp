#include "editor/kernels/WarpKernel.h"

#include "editor/distort/WarpMeshEngine.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

#include <QMutexLocker>

#include <cmath>
#include <limits>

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
    const QPointF* leftRows = rows ? e->left.data() : nullptr;
    const QPointF* rightRows = rows ? e->right.data() : nullptr;
    const QPointF* topCols = cols ? e->top.data() : nullptr;
    const QPointF* bottomCols = cols ? e->bottom.data() : nullptr;
    const bool extents = e->rowTop.size() == size_t(h) && e->rowBottom.size() == size_t(h);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // A single row or column has no blend across it: the first edge alone applies.
        const double ty = h > 1 ? y / (h - 1.0) : 0.0;
        const double lx = rows ? leftRows[y].x() : 0, ly0 = rows ? leftRows[y].y() : 0;
        const double rx = rows ? rightRows[y].x() : 0, ry = rows ? rightRows[y].y() : 0;
        double* rowX = dx + qsizetype(y) * w;
        double* rowY = dy + qsizetype(y) * w;
        // toInt never decreases, so the row's overshoot follows from its extreme positions.
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -lowest;
        double leftmost = lowest, rightmost = -lowest;
        for (int x = 0; x < w; ++x) {
            // Every pixel starts at zero; the field is written, never read first, so its fresh
            // pages are not mapped to the shared zero page and then copied.
            double ddx = 0, ddy = 0;
            if (rows) {
                const double t = w > 1 ? x / (w - 1.0) : 0.0;
                ddx += rx * t + (1 - t) * lx;
                ddy += (1 - t) * ly0 + ry * t;
            }
            if (cols) {
                ddx += bottomCols[x].x() * ty + (1 - ty) * topCols[x].x();
                ddy += bottomCols[x].y() * ty + (1 - ty) * topCols[x].y();
            }
            rowX[x] = ddx;
            rowY[x] = ddy;
            const double px = x + ddx, py = y + ddy;
            if (px < leftmost)
                leftmost = px;
            if (px > rightmost)
                rightmost = px;
            if (py < lowest)
                lowest = py;
            if (py > highest)
                highest = py;
        }
        if (leftmost <= rightmost)
            ox = std::max({ox, -SampleCoords::toInt(leftmost), SampleCoords::toInt(rightmost) - w});
        if (lowest <= highest)
            oy = std::max({oy, -SampleCoords::toInt(lowest), SampleCoords::toInt(highest) - h});
        if (extents && lowest <= highest) {
            e->rowTop[size_t(y)] = float(std::floor(lowest));
            e->rowBottom[size_t(y)] = float(std::ceil(highest));
        }
        worker->stepProgress(1);
    }
    QMutexLocker locker(&e->lock);
    e->marginX = std::max(e->marginX, double(ox));
    e->marginY = std::max(e->marginY, double(oy));
}

// Splats reach cells around their displaced position, so rows of different bands meet in one
// cell, and the label rule makes the sums depend on order. So each band owns a strip of canvas
// rows instead of source rows: it visits the source rows in order and adds only to its strip,
// which gives every cell the sums of one splat after another for any band count.
void calcImage(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = e->size().width(), h = e->size().height();
    const int h2 = e->canvasSize().height();
    if (!e->dx() || !e->cells() || !req->srcBits || req->srcWidth != w || req->srcHeight != h)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), h);
    if (start >= end)
        return;
    // This band's place among the bands of the request, by the order of their rows.
    int index = 0, count = 0;
    for (const QVariantMap& other : req->bands) {
        const int s = std::max(0, other.value(QStringLiteral("startY")).toInt());
        const int t = std::min(other.value(QStringLiteral("endY")).toInt(), h);
        if (s >= t)
            continue;
        if (s < start)
            ++index;
        ++count;
    }
    count = std::max(count, index + 1);
    const int firstRow = int(qint64(h2) * index / count);
    const int lastRow = int(qint64(h2) * (index + 1) / count) - 1;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    const int order = band.value(QStringLiteral("order")).toInt();
    const int mapType = band.value(QStringLiteral("maptype")).toInt();
    const int minX = std::max(0, band.value(QStringLiteral("minX")).toInt());
    const int maxX = std::min(w - 1, band.value(QStringLiteral("maxX")).toInt());
    const int minY = band.value(QStringLiteral("minY")).toInt();
    const int maxY = band.value(QStringLiteral("maxY")).toInt();
    const bool layers = e->layerMap.size() == size_t(qsizetype(w) * h);
    const bool extents = e->rowTop.size() == size_t(h) && e->rowBottom.size() == size_t(h);
    // Whether source row y can reach the strip: its splat boxes span its neighbours' rows too.
    auto reaches = [&](int y) {
        if (!extents)
            return true;
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        for (int r = std::max(0, y - 1); r <= std::min(h - 1, y + 1); ++r) {
            const float t = e->rowTop[size_t(r)], b = e->rowBottom[size_t(r)];
            if (!(t == t) || !(b == b))
                return true;
            lo = std::min(lo, t);
            hi = std::max(hi, b);
        }
        return hi + e->marginY + 1 >= firstRow && lo + e->marginY - 1 <= lastRow;
    };
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    for (int y = 0; y < h && firstRow <= lastRow; ++y) {
        if (reaches(y)) {
            if (order == -1)
                e->splatRow(src, y, 0, w - 1, nullptr, order, mapType, firstRow, lastRow);
            else if (layers && y >= minY && y <= maxY)
                e->splatRow(src, y, minX, maxX, e->layerMap.data() + qsizetype(y) * w, order, mapType, firstRow,
                            lastRow);
        }
        if (y >= start && y < end)
            worker->stepProgress(1);
    }
}

void apply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, WarpMeshEngine* e)
{
    const int w = req->dstWidth;
    if (!req->dstBits || !e->cells() || e->canvasSize() != QSize(w, req->dstHeight))
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    if (start >= end)
        return;
    const float* cells = e->cells();
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < w; ++x) {
            const qsizetype i = qsizetype(y) * w + x;
            const float* c = cells + 5 * i;
            const float wt = c[WarpMeshEngine::Weight];
            if (wt == 0)
                continue;
            dst[i] = argbLimited(truncByte(c[WarpMeshEngine::Alpha] / wt), truncByte(c[WarpMeshEngine::Red] / wt),
                                 truncByte(c[WarpMeshEngine::Green] / wt), truncByte(c[WarpMeshEngine::Blue] / wt));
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
