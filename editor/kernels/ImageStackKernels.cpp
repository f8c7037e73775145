/*
 * Processes image stacks band by band: a kernel gets a request, a map of parameters and a worker,
 * and handles the range that the map assigns to it. Matrices and buffers arrive as addresses in
 * that map, so kernels test them first and return without writing when one does not fit. Image
 * kernels write only the rows that belong to their band, while kernelPSNR adds to a shared value
 * under the worker's mutex and kernelFunc hands its range to an OpenCV loop body.
 * registerImageStackKernels enters the kernels of the anonymous namespace under their string
 * names.
 */
#include "editor/kernels/ImageStackKernels.h"

#include "editor/kernels/KernelRows.h"

#include <opencv2/core.hpp>

#include <QMutex>
#include <QVector>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace KernelRows;

// Copies the first three bytes of each 4-byte pixel to three floats and drops the fourth, without
// scaling: 200 becomes 200.0. The byte order is kept. dst needs srcWidth * 3 floats per row with
// no padding, and a cancelled run leaves the remaining rows unwritten.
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

// Turns float rows back into opaque 32-bit pixels. The matrix holds blue, green, red in that
// order, so index 2 goes into argb first.
void kernelImageStacksResult(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    if (!src || src->type() != CV_32FC3 || !req->dstBits)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    // The smaller of both sizes wins, so neither the matrix nor the target is overrun; target
    // pixels beyond src keep what they held.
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

using KernelRows::itemBand;

bool isFloatMatrix(const cv::Mat* m)
{
    return m && !m->empty() && m->dims == 2 && m->depth() == CV_32F && (m->channels() == 1 || m->channels() == 3);
}

// Weighs each value with its neighbours along one axis: across the columns when direction is
// nonzero, across the rows otherwise. A separable two-dimensional filter therefore takes one call
// per direction.
void kernelConv(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    const auto* kernel = pointer<const cv::Mat>(band, "kernel");
    // dst must be another matrix than src, because taps still read neighbours whose results have
    // already been written. It must be continuous because its rows are addressed as y * cols * c.
    if (!isFloatMatrix(src) || !dst || dst == src || dst->type() != src->type() || dst->rows != src->rows ||
        dst->cols != src->cols || !dst->isContinuous() || !kernel || kernel->empty() ||
        kernel->type() != CV_32FC1 || !kernel->isContinuous())
        return;
    // The longer side sets the radius, so 1 x 5 and 5 x 1 kernels both get 2. A single row of 4
    // taps also gives radius 2, but then length 5 exceeds the 4 stored values and the call
    // returns.
    const int radius = std::max(kernel->rows, kernel->cols) / 2;
    const int length = 2 * radius + 1;
    if (qsizetype(kernel->total()) < length)
        return;
    const float* taps = kernel->ptr<float>();
    int start = 0, end = 0;
    if (!itemBand(band, src->rows, &start, &end))
        return;
    const int c = src->channels();
    const int cols = src->cols;
    const bool horizontal = band.value(QStringLiteral("direction")).toInt() != 0;
    std::vector<const float*> rows(size_t(length), nullptr);
    std::vector<int> offsets(static_cast<size_t>(length));
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        float* d = dst->ptr<float>() + qsizetype(y) * cols * c;
        if (horizontal) {
            const float* s = src->ptr<float>(y);
            for (int x = 0; x < cols; ++x) {
                if (x >= radius && x + radius < cols) {
                    // Inside the row no tap needs the mirror.
                    const float* base = s + (x - radius) * c;
                    for (int ch = 0; ch < c; ++ch) {
                        float sum = 0.0f;
                        for (int k = 0; k < length; ++k)
                            sum += taps[k] * base[k * c + ch];
                        d[x * c + ch] = sum;
                    }
                    continue;
                }
                // Offsets count floats, already multiplied by the channel count, so one set serves
                // every channel and adding ch selects it.
                for (int k = 0; k < length; ++k)
                    offsets[size_t(k)] = imageStackMirror(x - radius + k, cols) * c;
                for (int ch = 0; ch < c; ++ch) {
                    float sum = 0.0f;
                    for (int k = 0; k < length; ++k)
                        sum += taps[k] * s[offsets[size_t(k)] + ch];
                    d[x * c + ch] = sum;
                }
            }
        } else {
            for (int k = 0; k < length; ++k)
                rows[size_t(k)] = src->ptr<float>(imageStackMirror(y - radius + k, src->rows));
            // Channels need no loop of their own here: the taps of float i lie at the same offset
            // i in each row, whatever channel it belongs to.
            const int run = cols * c;
            for (int i = 0; i < run; ++i) {
                float sum = 0.0f;
                for (int k = 0; k < length; ++k)
                    sum += taps[k] * rows[size_t(k)][i];
                d[i] = sum;
            }
        }
        worker->stepProgress(1);
    }
}

// Spreads src over the even rows and columns of dst: the pixel at x = 3, y = 1 goes to x = 6, y =
// 2. The pixels in between keep what dst held before. The band counts source rows.
void kernelExpand(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    if (!src || src->empty() || src->type() != CV_32FC3 || !dst || dst->type() != CV_32FC3 ||
        dst->rows < 2 * src->rows || dst->cols < 2 * src->cols)
        return;
    int start = 0, end = 0;
    if (!itemBand(band, src->rows, &start, &end))
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const float* s = src->ptr<float>(y);
        float* d = dst->ptr<float>(2 * y);
        for (int x = 0; x < src->cols; ++x) {
            d[x * 6] = s[x * 3];
            d[x * 6 + 1] = s[x * 3 + 1];
            d[x * 6 + 2] = s[x * 3 + 2];
        }
        worker->stepProgress(1);
    }
}

// Keeps every second pixel of every second row without averaging; x * 6 steps over two pixels of
// three floats. Here the band counts destination rows.
void kernelReduce(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    // The last row read is 2 * (rows - 1). From 5 source rows 3 can be taken (0, 2 and 4), while 4
    // would need row 6 and are refused. Columns follow the same rule.
    if (!src || src->empty() || src->type() != CV_32FC3 || !dst || dst->empty() || dst->type() != CV_32FC3 ||
        2 * (dst->rows - 1) >= src->rows || 2 * (dst->cols - 1) >= src->cols)
        return;
    int start = 0, end = 0;
    if (!itemBand(band, dst->rows, &start, &end))
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const float* s = src->ptr<float>(2 * y);
        float* d = dst->ptr<float>(y);
        for (int x = 0; x < dst->cols; ++x) {
            d[x * 3] = s[x * 6];
            d[x * 3 + 1] = s[x * 6 + 1];
            d[x * 3 + 2] = s[x * 6 + 2];
        }
        worker->stepProgress(1);
    }
}

// Rounds half up and limits to 0..255.
float roundedLevel(float v)
{
    const float r = std::floor(v + 0.5f);
    // The negated test also catches NaN, for which r > 0 is false, so the cast to uchar in
    // resizeRows gets a value within 0..255.
    if (!(r > 0.0f))
        return 0.0f;
    return r >= 255.0f ? 255.0f : r;
}

// Lines up the corner pixels of both matrices, then takes the nearest pixel for interpolation 0
// and blends four otherwise. With 4 source and 7 destination rows fy is 3 / 6 = 0.5, so row 3
// reads source position 1.5. Nearest copies values as they are; blending rounds to whole levels
// 0..255, even for float matrices.
template <typename T>
void resizeRows(const cv::Mat& src, cv::Mat& dst, int interpolation, int start, int end, FilterThreadWorker* worker)
{
    const int c = src.channels();
    // A single destination row or column samples the first source one.
    const double fy = dst.rows > 1 ? double(src.rows - 1) / double(dst.rows - 1) : 0.0;
    const double fx = dst.cols > 1 ? double(src.cols - 1) / double(dst.cols - 1) : 0.0;
    for (int i = start; i < end; ++i) {
        const float y = float(fy * i);
        T* d = dst.ptr<T>(i);
        for (int j = 0; j < dst.cols; ++j) {
            const float x = float(fx * j);
            if (interpolation == 0) {
                const T* s = src.ptr<T>(imageStackMirror(int(std::floor(y + 0.5f)), src.rows)) +
                             imageStackMirror(int(std::floor(x + 0.5f)), src.cols) * c;
                for (int ch = 0; ch < c; ++ch)
                    d[j * c + ch] = s[ch];
                continue;
            }
            const int y0 = int(y);
            // At a whole position ceil equals y0, so the following row is taken instead. That
            // keeps y1 - y0 at 1 and scale finite, and the extra row weighs y - y0 = 0. On the
            // last row it lies past the end, which is why the index goes through imageStackMirror.
            const int y1 = int(std::ceil(y)) == y0 ? y0 + 1 : int(std::ceil(y));
            const int x0 = int(x);
            const int x1 = int(std::ceil(x)) == x0 ? x0 + 1 : int(std::ceil(x));
            const T* r0 = src.ptr<T>(imageStackMirror(y0, src.rows));
            const T* r1 = src.ptr<T>(imageStackMirror(y1, src.rows));
            const int c0 = imageStackMirror(x0, src.cols) * c;
            const int c1 = imageStackMirror(x1, src.cols) * c;
            const float scale = 1.0f / float((y1 - y0) * (x1 - x0));
            for (int ch = 0; ch < c; ++ch) {
                const float v = (float(r0[c0 + ch]) * (x1 - x) * (y1 - y) + float(r0[c1 + ch]) * (x - x0) * (y1 - y) +
                                 float(r1[c0 + ch]) * (x1 - x) * (y - y0) + float(r1[c1 + ch]) * (x - x0) * (y - y0)) *
                                scale;
                d[j * c + ch] = T(roundedLevel(v));
            }
        }
        worker->stepProgress(1);
    }
}

void kernelResize(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    const int interpolation = band.value(QStringLiteral("interpolation")).toInt();
    if (!src || src->empty() || src->dims != 2 || !dst || dst->empty() || dst->type() != src->type() ||
        (interpolation != 0 && interpolation != 3))
        return;
    const int type = src->type();
    // resizeRows reads elements as uchar or float, chosen from the depth alone, so other depths
    // must not get past this test.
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

// Clears the band with one memset, taking rows as packed: 100 columns of three floats make 12 *
// 100 = 1200 bytes, so row 5 starts at byte 6000. All-zero bytes also read as 0.0f.
void kernelZero(FilterThreadWorkerReq*, const QVariantMap& band, FilterThreadWorker*)
{
    auto* dst = pointer<cv::Mat>(band, "dst");
    if (!dst || dst->dims < 1 || !dst->data)
        return;
    const size_t element = dst->step[dst->dims - 1];
    const size_t row = element * size_t(dst->cols);
    int start = 0, end = 0;
    if (!itemBand(band, dst->rows, &start, &end))
        return;
    std::memset(dst->data + size_t(start) * row, 0, size_t(end - start) * row);
}

// Low 8 bits of the value truncated toward zero; values no int holds give 0.
uchar lowByte(float v)
{
    // Converting a float outside the range of int is undefined, and NaN fails this comparison too.
    // Other values wrap instead of saturating: 300.7 becomes 300 and then 44, and -1.5 becomes -1
    // and then 255.
    if (!(std::fabs(v) < 2147483520.0f))
        return 0;
    return uchar(unsigned(int(v)) & 0xffu);
}

void kernelGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    if (!src || src->empty() || !dst || dst->empty() || dst->rows != src->rows || dst->cols != src->cols ||
        !src->isContinuous() || !dst->isContinuous())
        return;
    const bool byteSource = src->type() == CV_8UC3;
    const bool floatSource = src->type() == CV_32FC3;
    const bool byteTarget = dst->type() == CV_8UC1;
    const bool floatTarget = dst->type() == CV_32FC1;
    if (!(byteSource || floatSource) || !(byteTarget || floatTarget))
        return;
    // A missing or zero div means no scaling; 255 would map byte levels to 0..1.
    float div = band.value(QStringLiteral("div")).toFloat();
    if (div == 0.0f)
        div = 1.0f;
    int start = 0, end = 0;
    if (!itemBand(band, src->rows, &start, &end))
        return;
    const int cols = src->cols;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < cols; ++x) {
            float g;
            if (byteSource) {
                const uchar* p = src->ptr<uchar>() + (qsizetype(y) * cols + x) * 3;
                // The integer weights sum to 16384, which is 2^14, so the shift brings white back
                // to 255. Pure red gives 4899 * 255 >> 14 = 76. The fraction is cut off before the
                // division by div.
                g = float((9617 * p[1] + 4899 * p[2] + 1868 * p[0]) >> 14) / div;
            } else {
                const float* p = src->ptr<float>() + (qsizetype(y) * cols + x) * 3;
                g = (0.587f * p[1] + 0.114f * p[0] + 0.299f * p[2]) / div;
            }
            if (floatTarget)
                dst->ptr<float>()[qsizetype(y) * cols + x] = g;
            else
                dst->ptr<uchar>()[qsizetype(y) * cols + x] = lowByte(g);
        }
        worker->stepProgress(1);
    }
}

// The periodic mirror of the comparison: |i| inside, reflected with period 2n outside.
int periodicMirror(int i, int n)
{
    const int a = std::abs(i);
    if (a < n)
        return a;
    return (2 * n - (a % (2 * n)) - 1) % n;
}

// Adds the squared colour differences between the source picture and the other image to value.
// Just the sum is formed: neither the division by the pixel count nor the logarithm of a PSNR
// happens here, and value must hold its starting number before the bands run.
void kernelPSNR(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* other = pointer<const QImage>(band, "image");
    auto* value = pointer<double>(band, "value");
    if (!other || other->isNull() || other->depth() != 32 || !value || !req->srcBits || req->srcWidth <= 0)
        return;
    int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight);
    if (start >= end)
        return;
    const int wb = other->width(), hb = other->height();
    double sum = 0.0;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(req->srcBits + qsizetype(y) * req->srcBytesPerLine);
        // A smaller second image is read mirrored: with hb = 100, row 100 reads row 99.
        const auto* b = reinterpret_cast<const quint32*>(other->constScanLine(periodicMirror(y, hb)));
        for (int x = 0; x < req->srcWidth; ++x) {
            const quint32 p = a[x];
            const quint32 q = b[periodicMirror(x, wb)];
            const double db = std::abs(blue(p) - blue(q));
            const double dg = std::abs(green(p) - green(q));
            const double dr = std::abs(red(p) - red(q));
            // Mean over the three colours, alpha left out: differences of 3, 0 and 6 give (9 + 0 +
            // 36) / 3 = 15.
            sum += (db * db + (dr * dr + dg * dg)) / 3.0;
        }
        worker->stepProgress(1);
    }
    // The band gathers its sum locally, so the lock is taken once per band and not per pixel.
    // Without the lock two bands could read the same old value, and one sum would be lost.
    QMutex* mutex = worker->sharedMutex();
    if (mutex)
        mutex->lock();
    *value += sum;
    if (mutex)
        mutex->unlock();
}

// Runs an OpenCV loop body over startN..endN - 1. A name outside the list, a null body or an empty
// range ends the call without any effect.
void kernelFunc(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    static const char* const names[] = {"SURFInvoker", "SURFBuildInvoker", "SURFFindInvoker", "BatchDistInvoker",
                                        "WarpPerspectiveInvoker"};
    const QString func = band.value(QStringLiteral("func")).toString();
    bool known = false;
    for (const char* name : names)
        known = known || func == QLatin1String(name);
    auto* body = pointer<cv::ParallelLoopBody>(band, "invoker");
    const int start = band.value(QStringLiteral("startN")).toInt();
    const int end = band.value(QStringLiteral("endN")).toInt();
    if (!known || !body || start >= end)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int n = start; n < end; ++n) {
        // One index at a time lets progress advance after each. The body thus sees ranges of
        // length 1, so its result must not depend on how the range is split.
        cv::parallel_for_(cv::Range(n, n + 1), *body, -1);
        worker->stepProgress(1);
    }
}

// Stores for each pixel the index of the map with the largest value. The strict comparison gives
// ties to the earlier map: 0.2, 0.9, 0.9 yields 1.
void kernelArgmax(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* maps = pointer<const QVector<cv::Mat>>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    if (!maps || !dst || dst->empty() || dst->type() != CV_16UC1 || !dst->isContinuous())
        return;
    // dst holds 16-bit indices, which end at 65535, so maps after the first 65536 are left out.
    const int n = std::min(maps->size(), 65536);
    const qsizetype total = qsizetype(dst->total());
    for (int k = 0; k < n; ++k) {
        const cv::Mat& m = maps->at(k);
        if (m.type() != CV_32FC1 || !m.isContinuous() || qsizetype(m.total()) < total)
            return;
    }
    int start = 0, end = 0;
    if (!itemBand(band, dst->rows, &start, &end))
        return;
    const int cols = dst->cols;
    std::vector<const float*> rows(size_t(std::max(n, 1)) + 1);
    // These pointers and index advance together, one step per pixel, so start is applied once and
    // each row must follow the last without a gap. The checks for continuous matrices ensure that.
    for (int k = 0; k < n; ++k)
        rows[size_t(k)] = maps->at(k).ptr<float>() + qsizetype(start) * cols;
    auto* index = dst->ptr<quint16>() + qsizetype(start) * cols;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < cols; ++x, ++index) {
            if (n > 1) {
                float best = *rows[0];
                int choice = 0;
                for (int k = 1; k < n; ++k) {
                    if (*rows[size_t(k)] > best) {
                        best = *rows[size_t(k)];
                        choice = k;
                    }
                }
                // Index 0 is not written: the pixel keeps what dst held, which reads as map 0 only
                // if dst was zeroed before the call.
                if (choice != 0)
                    *index = quint16(choice);
            }
            for (int k = 0; k < n; ++k)
                ++rows[size_t(k)];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Builds the result by copying, for each pixel, three floats from the level that best_re names;
// best_re holds one 16-bit index per pixel, the form kernelArgmax writes. dst and best_re are bare
// addresses without a size, so both must cover width times the row count of the levels.
void kernelLaplacianResult(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* dst = pointer<float>(band, "dst");
    const auto* levels = pointer<const QVector<cv::Mat>>(band, "laplacians");
    const auto* best = pointer<const quint16>(band, "best_re");
    const int width = band.value(QStringLiteral("width")).toInt();
    if (!dst || !levels || levels->isEmpty() || !best || width <= 0)
        return;
    const cv::Mat& first = levels->first();
    // The same offset, row + x, serves best, dst and every level, so the levels must share one
    // width and height and have no gaps between rows.
    for (const cv::Mat& m : *levels) {
        if (m.type() != CV_32FC3 || !m.isContinuous() || m.cols != width || m.rows != first.rows)
            return;
    }
    int start = 0, end = 0;
    if (!itemBand(band, first.rows, &start, &end))
        return;
    const int n = levels->size();
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const qsizetype row = qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            const int k = best[row + x];
            // An index past the list names no level; the result keeps what it held.
            if (k >= n)
                continue;
            const float* s = levels->at(k).ptr<float>() + (row + x) * 3;
            float* d = dst + (row + x) * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        // Tested after a whole row, so cancelling leaves no row half done.
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

} // namespace

// The names are the keys under which a kernel is found, and insert replaces an entry that already
// has the same name. kernelHDRConvertImage and kernelImageStacksResult are not entered here; they
// are visible outside this source under their own function names.
void registerImageStackKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"ImageStacksConv", kernelConv},       {"ImageStacksExpand", kernelExpand},
        {"ImageStacksReduce", kernelReduce},   {"ImageStacksResize", kernelResize},
        {"ImageStacksZero", kernelZero},       {"ImageStacksGray", kernelGray},
        {"ImageStacksPSNR", kernelPSNR},       {"ImageStacksFunc", kernelFunc},
        {"FocusStacksArgmax", kernelArgmax},   {"ISLaplacianResult", kernelLaplacianResult},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
