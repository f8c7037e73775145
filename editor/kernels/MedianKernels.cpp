#include "MedianKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using KernelRows::copyRows;

// Neighbours are read while the destination is written: both buffers have one size.
inline bool rowBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    return KernelRows::sameSizeRowBand(req, band, start, end);
}

inline quint32 greyWord(int v, quint32 a)
{
    const quint32 c = std::min(quint32(v), a);
    return (a << 24) | (c << 16) | (c << 8) | c;
}

// The window never holds more than the image, so a huge side cannot overflow the buffer size.
size_t windowCapacity(int side, int w, int h)
{
    return size_t(std::min(side, w)) * size_t(std::min(side, h)) + 1;
}

void medianGray3Rows(const FilterThreadWorkerReq* req, int n, int start, int end, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight, h = n / 2;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    std::vector<int> values(windowCapacity(2 * h + 1, w, hgt));
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const int y0 = std::max(0, y - h), y1 = std::min(y + h, hgt - 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - h), x1 = std::min(x + h, w - 1);
            int count = 0;
            for (int yy = y0; yy <= y1; ++yy) {
                const quint32* line = src + qsizetype(yy) * w;
                for (int xx = x0; xx <= x1; ++xx)
                    values[count++] = int((line[xx] >> 16) & 0xff);
            }
            const quint32 p = src[qsizetype(y) * w + x];
            dst[qsizetype(y) * w + x] = greyWord(selectMedian(values.data(), count), p >> 24);
        }
        worker->stepProgress(1);
    }
}

void medianGray3OnGpu(FilterThreadWorkerReq* req, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!runner.loadProgram(QStringLiteral("median.cl"), w, h, 4) || !runner.createKernel(QStringLiteral("median3"), 1)) {
        worker->setGpuError(1);
        return;
    }
    runner.setImages(req->srcBits, req->dstBits, w, h);
    runner.setMargins(1, 1);
    runner.addSourceArg();
    runner.addDestArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

} // namespace

int selectMedian(int* a, int count)
{
    if (count <= 0)
        return 0;
    int low = 0, high = count - 1;
    const int k = (count - 1) / 2;
    for (;;) {
        if (high <= low)
            return a[k];
        if (high == low + 1) {
            if (a[low] > a[high])
                std::swap(a[low], a[high]);
            return a[k];
        }
        const int middle = (low + high) / 2;
        if (a[middle] > a[high])
            std::swap(a[middle], a[high]);
        if (a[low] > a[high])
            std::swap(a[low], a[high]);
        if (a[middle] > a[low])
            std::swap(a[middle], a[low]);
        std::swap(a[middle], a[low + 1]);
        int ll = low + 1, hh = high;
        for (;;) {
            do
                ++ll;
            while (a[low] > a[ll]);
            do
                --hh;
            while (a[hh] > a[low]);
            if (hh < ll)
                break;
            std::swap(a[ll], a[hh]);
        }
        std::swap(a[low], a[hh]);
        if (hh <= k)
            low = ll;
        if (hh >= k)
            high = hh - 1;
    }
}

int selectMedianByKey(int* a, int* p, int count)
{
    if (count <= 0)
        return 0;
    auto swapBoth = [a, p](int i, int j) {
        std::swap(a[i], a[j]);
        std::swap(p[i], p[j]);
    };
    int low = 0, high = count - 1;
    const int k = (count - 1) / 2;
    for (;;) {
        if (high <= low)
            return p[k];
        if (high == low + 1) {
            if (a[low] > a[high])
                swapBoth(low, high);
            return p[k];
        }
        const int middle = (low + high) / 2;
        if (a[middle] > a[high])
            swapBoth(middle, high);
        if (a[low] > a[high])
            swapBoth(low, high);
        if (a[middle] > a[low])
            swapBoth(middle, low);
        swapBoth(middle, low + 1);
        int ll = low + 1, hh = high;
        for (;;) {
            do
                ++ll;
            while (a[low] > a[ll]);
            do
                --hh;
            while (a[hh] > a[low]);
            if (hh < ll)
                break;
            swapBoth(ll, hh);
        }
        swapBoth(low, hh);
        if (hh <= k)
            low = ll;
        if (hh >= k)
            high = hh - 1;
    }
}

void kernelMedianBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int n = band.value(QStringLiteral("radius")).toInt();
    if (n < 1) {
        copyRows(req, start, end, worker);
        return;
    }
    const bool grey = band.value(QStringLiteral("isgray")).toInt() != 0;
    const int w = req->srcWidth, hgt = req->srcHeight, h = n / 2;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const size_t capacity = windowCapacity(n, w, hgt);
    std::vector<int> keys(capacity);
    std::vector<int> words(grey ? 0 : capacity);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // An even side reaches one pixel further up and left than down and right.
        const int y0 = std::max(0, y - h), y1 = std::min(hgt - 1, y - h + n - 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - h), x1 = std::min(w - 1, x - h + n - 1);
            int count = 0;
            // Column by column: among equal keys the order decides which pixel the selection keeps.
            for (int xx = x0; xx <= x1; ++xx) {
                for (int yy = y0; yy <= y1; ++yy) {
                    const quint32 q = src[qsizetype(yy) * w + xx];
                    if (grey) {
                        keys[count++] = int((q >> 16) & 0xff);
                    } else {
                        const float r = float((q >> 16) & 0xff), g = float((q >> 8) & 0xff), b = float(q & 0xff);
                        keys[count] = int(r * 0.299f + g * 0.587f + b * 0.114f) & 0xff;
                        words[count++] = int(q);
                    }
                }
            }
            const quint32 p = src[qsizetype(y) * w + x];
            dst[qsizetype(y) * w + x] = grey ? greyWord(selectMedian(keys.data(), count), p >> 24)
                                             : quint32(selectMedianByKey(keys.data(), words.data(), count));
        }
        worker->stepProgress(1);
    }
}

void kernelMedianBlurGray3(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int n = band.value(QStringLiteral("radius")).toInt();
    if (req->gpu) {
        if (!gpuImagesUsable(req, worker))
            return;
        // The device program knows the 3 x 3 window only; other sides run here over the whole image.
        if (n == 3) {
            medianGray3OnGpu(req, worker);
            return;
        }
        QVariantMap whole = band;
        whole.insert(QStringLiteral("startY"), 0);
        whole.insert(QStringLiteral("endY"), req->srcHeight);
        int start, end;
        if (!rowBand(req, whole, &start, &end))
            return;
        if (n < 1)
            copyRows(req, start, end, worker);
        else
            medianGray3Rows(req, n, start, end, worker);
        return;
    }
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    if (n < 1)
        copyRows(req, start, end, worker);
    else
        medianGray3Rows(req, n, start, end, worker);
}
