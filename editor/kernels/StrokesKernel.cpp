/*
 * Runs both phases of a stroke filter on one shared engine. A band of type 0 draws shapes for a
 * range of seeds; a band of another type renders destination rows pixel by pixel through the
 * engine. The seed phase comes first.
 */
#include "editor/kernels/StrokesKernel.h"

#include "editor/kernels/FilterStrokesEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>

using namespace KernelRows;

void kernelStrokes(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* engine = pointer<FilterStrokesEngine>(band, "engine");
    if (!engine)
        return;
    if (band.value(QStringLiteral("type")).toInt() == 0) {
        // Phase 1: the band's rows are seed indices.
        const int type = engine->type();
        // The band's type picked the phase; this one is the engine's shape. The test relies on
        // these two being the lowest and highest shape values.
        if (type < FilterStrokesEngine::SprayedStrokes || type > FilterStrokesEngine::Circle)
            return;
        const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
        // With 100 seeds, a band of 90 to 120 draws 90 to 99.
        const int end = std::min(band.value(QStringLiteral("endY")).toInt(), engine->seedCount());
        if (start >= end)
            return;
        worker->initProgress(start, end, req->progressFrom, req->progressTo);
        for (int i = start; i < end; ++i) {
            if (worker->isCanceled())
                return;
            switch (type) {
            case FilterStrokesEngine::SprayedStrokes:
                engine->drawLine(i, false);
                break;
            case FilterStrokesEngine::Crosshatch:
                engine->drawCrosshatch(i);
                break;
            case FilterStrokesEngine::Square:
                engine->drawSquare(i);
                break;
            // Circle lands here, as would a new shape in range without its own case.
            default:
                engine->drawDisc(i);
                break;
            }
            worker->stepProgress(1);
        }
        return;
    }
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    // One width and height serve both images in renderPixel, so their sizes must match.
    const int w = req->dstWidth, h = req->dstHeight;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        if (worker->isCanceled())
            return;
        for (int x = 0; x < w; ++x)
            engine->renderPixel(x, y, src, dst, w, h);
        worker->stepProgress(1);
    }
}
