#include "editor/kernels/ImageStackKernels.h"

#include "editor/kernels/KernelRows.h"

#include <opencv2/core.hpp>

using namespace KernelRows;

void kernelHDRConvertImage(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* dst = pointer<float>(band, "dst");
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight);
    if (!dst || !req->srcBits || start >= end)
        return;
    const int w = req->srcWidth;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        if (worker->isCanceled())
            return;
        const uchar* in = req->srcBits + qsizetype(y) * req->srcBytesPerLine;
        float* out = dst + qsizetype(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            out[x * 3] = in[x * 4];
            out[x * 3 + 1] = in[x * 4 + 1];
            out[x * 3 + 2] = in[x * 4 + 2];
        }
        worker->stepProgress(1);
    }
}

void kernelImageStacksResult(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    if (!src || src->type() != CV_32FC3 || !req->dstBits)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min({band.value(QStringLiteral("endY")).toInt(), req->dstHeight, src->rows});
    const int w = std::min(req->dstWidth, src->cols);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const float* in = src->ptr<float>(y);
        auto* out = reinterpret_cast<quint32*>(req->dstBits + qsizetype(y) * req->dstBytesPerLine);
        for (int x = 0; x < w; ++x)
            out[x] = argb(255, roundByte(in[x * 3 + 2]), roundByte(in[x * 3 + 1]), roundByte(in[x * 3]));
        worker->stepProgress(1);
    }
}
