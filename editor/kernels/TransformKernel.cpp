#include "editor/kernels/TransformKernel.h"

#include "editor/basic/FilterTransformEngine.h"
#include "editor/kernels/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

using namespace KernelRows;

void kernelTransform(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* engine = SampleCoords::pointer<const FilterTransformEngine>(band, "engine");
    if (!engine || !req->srcBits || !req->dstBits || req->srcWidth <= 0 || req->srcHeight <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    if (start >= end)
        return;
    const int mode = engine->borderMode();
    const quint32 bg = engine->backgroundColor();
    const QRect box = engine->boundingRect();
    const int x0 = box.x() + band.value(QStringLiteral("offsetX")).toInt();
    const int y0 = box.y() + band.value(QStringLiteral("offsetY")).toInt();
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int w = req->srcWidth, h = req->srcHeight, dw = req->dstWidth;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        quint32* out = dst + qsizetype(y) * dw;
        for (int i = 0; i < dw; ++i) {
            float s[2] = {0, 0};
            engine->mapToSource(x0 + i, y0 + y, s);
            const quint32 p = clampToAlpha(
                sampleBilinear(src, w, h, SampleCoords::safe(s[0]), SampleCoords::safe(s[1]), mode, 0));
            const int pa = alpha(p);
            if (pa == 255) {
                out[i] = p;
                continue;
            }
            const int rest = 255 - pa;
            const int oa = pa + alpha(bg) * rest / 255;
            out[i] = argbLimited(oa, red(p) + red(bg) * rest / 255, green(p) + green(bg) * rest / 255,
                                 blue(p) + blue(bg) * rest / 255);
        }
        worker->stepProgress(1);
    }
}
