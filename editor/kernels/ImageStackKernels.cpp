#include "editor/kernels/ImageStackKernels.h"

#include "editor/kernels/KernelRows.h"

#include <QStringList>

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

namespace {

// The band's item range, limited to [0, count).
bool itemBand(const QVariantMap& band, int count, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    *end = std::min(band.value(QStringLiteral("endN")).toInt(), count);
    return *start < *end;
}

// |i| inside the axis, reflected back from the far end (n itself reads n - 1).
inline int mirror(int i, int n)
{
    i = std::abs(i);
    return i < n ? i : std::max(0, 2 * n - i - 1);
}

inline int roundHalfUp(float v)
{
    return int(std::floor(v + 0.5f));
}

template <class T>
T resizedValue(float v);

template <>
uchar resizedValue<uchar>(float v)
{
    return uchar(std::clamp(roundHalfUp(v), 0, 255));
}

template <>
float resizedValue<float>(float v)
{
    return float(std::clamp(roundHalfUp(v), 0, 255));
}

template <class T>
void resizeRows(const cv::Mat& src, cv::Mat& dst, int interpolation, int start, int end, FilterThreadWorker* worker)
{
    const int cn = src.channels();
    const double fy = dst.rows > 1 ? double(src.rows - 1) / double(dst.rows - 1) : 0.0;
    const double fx = dst.cols > 1 ? double(src.cols - 1) / double(dst.cols - 1) : 0.0;
    for (int i = start; i < end; ++i) {
        T* out = dst.ptr<T>(i);
        const float y = float(fy * i);
        if (interpolation == 0) {
            const T* in = src.ptr<T>(mirror(roundHalfUp(y), src.rows));
            for (int j = 0; j < dst.cols; ++j) {
                const float x = float(fx * j);
                const T* p = in + mirror(roundHalfUp(x), src.cols) * cn;
                for (int c = 0; c < cn; ++c)
                    out[j * cn + c] = p[c];
            }
        } else {
            const int y0 = int(y);
            int y1 = int(std::ceil(y));
            if (y1 == y0)
                y1 = y0 + 1;
            const T* r0 = src.ptr<T>(mirror(y0, src.rows));
            const T* r1 = src.ptr<T>(mirror(y1, src.rows));
            for (int j = 0; j < dst.cols; ++j) {
                const float x = float(fx * j);
                const int x0 = int(x);
                int x1 = int(std::ceil(x));
                if (x1 == x0)
                    x1 = x0 + 1;
                const int c0 = mirror(x0, src.cols) * cn;
                const int c1 = mirror(x1, src.cols) * cn;
                const float inv = 1.0f / float((y1 - y0) * (x1 - x0));
                const float wx0 = float(x1) - x, wx1 = x - float(x0);
                const float wy0 = float(y1) - y, wy1 = y - float(y0);
                for (int c = 0; c < cn; ++c) {
                    const float v = (float(r0[c0 + c]) * wx0 * wy0 + float(r0[c1 + c]) * wx1 * wy0 +
                                     float(r1[c0 + c]) * wx0 * wy1 + float(r1[c1 + c]) * wx1 * wy1) *
                                    inv;
                    out[j * cn + c] = resizedValue<T>(v);
                }
            }
        }
        worker->stepProgress(1);
    }
}

} // namespace

void kernelImageStacksGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    if (!src || !dst || dst->cols < src->cols)
        return;
    const int st = src->type();
    const int dt = dst->type();
    if ((st != CV_8UC3 && st != CV_32FC3) || (dt != CV_32FC1 && dt != CV_8UC1))
        return;
    int start = 0, end = 0;
    if (!itemBand(band, std::min(src->rows, dst->rows), &start, &end))
        return;
    float div = band.value(QStringLiteral("div")).toFloat();
    if (div == 0.0f)
        div = 1.0f;
    const int w = src->cols;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < w; ++x) {
            float g;
            if (st == CV_8UC3) {
                const uchar* p = src->ptr<uchar>(y) + x * 3;
                g = float((9617 * int(p[1]) + 4899 * int(p[2]) + 1868 * int(p[0])) >> 14) / div;
            } else {
                const float* p = src->ptr<float>(y) + x * 3;
                g = (0.587f * p[1] + 0.114f * p[0] + 0.299f * p[2]) / div;
            }
            if (dt == CV_32FC1)
                dst->ptr<float>(y)[x] = g;
            else
                dst->ptr<uchar>(y)[x] = uchar(qint64(g) & 0xff);
        }
        worker->stepProgress(1);
    }
}

void kernelImageStacksResize(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    const int interpolation = band.value(QStringLiteral("interpolation")).toInt();
    if (!src || !dst || src->empty() || (interpolation != 0 && interpolation != 3) || src->type() != dst->type())
        return;
    const int type = src->type();
    if (type != CV_8UC1 && type != CV_8UC3 && type != CV_32FC1 && type != CV_32FC3)
        return;
    int start = 0, end = 0;
    if (!itemBand(band, dst->rows, &start, &end))
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (src->depth() == CV_8U)
        resizeRows<uchar>(*src, *dst, interpolation, start, end, worker);
    else
        resizeRows<float>(*src, *dst, interpolation, start, end, worker);
}

void kernelImageStacksFunc(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    static const QStringList names = {QStringLiteral("SURFInvoker"), QStringLiteral("SURFBuildInvoker"),
                                      QStringLiteral("SURFFindInvoker"), QStringLiteral("BatchDistInvoker"),
                                      QStringLiteral("WarpPerspectiveInvoker")};
    auto* body = pointer<cv::ParallelLoopBody>(band, "invoker");
    if (!body || !names.contains(band.value(QStringLiteral("func")).toString()))
        return;
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    if (start >= end)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int i = start; i < end; ++i) {
        // A one-item range runs the body right here on the band thread.
        cv::parallel_for_(cv::Range(i, i + 1), *body, -1);
        worker->stepProgress(1);
    }
}
