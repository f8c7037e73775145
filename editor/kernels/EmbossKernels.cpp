#include "editor/kernels/EmbossKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <algorithm>

void kernelFlip(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (req->srcWidth != req->dstWidth || req->srcHeight != req->dstHeight || !req->srcBits || !req->dstBits)
        return;
    const QString direction = band.value(QStringLiteral("direction")).toString();
    const bool mirrorX = direction == QLatin1String("x");
    if (!mirrorX && direction != QLatin1String("y"))
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    if (start >= end)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        quint32* out = dst + qsizetype(y) * w;
        if (mirrorX) {
            const quint32* in = src + qsizetype(y) * w;
            std::reverse_copy(in, in + w, out);
        } else {
            const quint32* in = src + qsizetype(h - 1 - y) * w;
            std::copy(in, in + w, out);
        }
        worker->stepProgress(1);
    }
}
