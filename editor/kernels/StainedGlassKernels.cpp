/*
 * Runs one band of work for two objects that the caller passes as pointers in the band.
 * kernelStainedGlass asks the engine for the colour of each pixel, and kernelStipple has the
 * stippler relax a run of cells and adds up what it returns. Both objects must outlive the call.
 */
#include "editor/kernels/StainedGlassKernels.h"

#include "editor/kernels/FilterStainedGlassEngine.h"
#include "editor/kernels/Stippler.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <limits>

void kernelStainedGlass(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* engine = KernelRows::pointer<const FilterStainedGlassEngine>(band, "engine");
    int start, end;
    if (!engine || !KernelRows::rowBand(req, band, &start, &end))
        return;
    const auto* source = reinterpret_cast<const quint32*>(req->srcBits);
    const int width = KernelRows::rowWidth(req);
    // The engine gets the whole source, not just the current row, so a pixel's colour may depend
    // on pixels outside the band.
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        for (int x = 0; x < width; ++x)
            out[x] = engine->pixelAt(x, y, source, req->srcWidth, req->srcHeight);
    });
}

void kernelStipple(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* stippler = KernelRows::pointer<Stippler>(band, "handle");
    // The request carries only the geometry of the cell indices: one index per pixel, row by
    // row; no pixel is touched.
    const int width = req->srcWidth;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight);
    if (!stippler || width <= 0 || start >= end)
        return;
    double sum = 0.0;
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < width; ++x) {
            const qint64 index = qint64(y) * width + x;
            // The cells may end before the grid does: with width 10 and 25 cells, row 2 stops at x
            // = 5 and later rows stop at once.
            if (index >= stippler->cellCount())
                break;
            sum += stippler->relaxCell(int(index));
        }
    }
    // The band's total is kept locally and added once, so the shared mutex is taken once per band
    // instead of once per cell.
    QMutex* mutex = worker ? worker->sharedMutex() : nullptr;
    if (mutex) {
        QMutexLocker lock(mutex);
        stippler->addDisplacement(sum);
    } else {
        stippler->addDisplacement(sum);
    }
}
