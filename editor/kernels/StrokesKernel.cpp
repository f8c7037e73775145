#include "editor/kernels/StrokesKernel.h"

#include "editor/artistic/FilterStrokesEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>

using namespace KernelRows;

void kernelStrokes(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* engine = pointer<FilterStrokesEngine>(band, "engine");
    if (!engine)
        return;
    if (band.value(QStringLiteral("type")).toInt() == 0) {
        const int mode = engine->mode();
        if (mode != FilterStrokesEngine::Lines && mode != FilterStrokesEngine::Crosshatch)
            return;
        const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
        const int end = std::min(band.value(QStringLiteral("endY")).toInt(), engine->strokeCount());
        if (start >= end)
            return;
        worker->initProgress(start, end, req->progressFrom, req->progressTo);
        for (int i = start; i < end; ++i) {
            if (mode == FilterStrokesEngine::Lines)
                engine->drawLine(i, false);
            else
                engine->drawCross(i);
            worker->stepProgress(1);
        }
        return;
    }
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const auto* src = reinterpret_cast<const uint*>(req->srcBits);
    auto* dst = reinterpret_cast<uint*>(req->dstBits);
    const int w = req->dstWidth, h = req->dstHeight;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < w; ++x)
            engine->composePixel(x, y, src, dst, w, h);
        worker->stepProgress(1);
    }
}
