#include "editor/kernels/HistogramKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/Histogram.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>

namespace {

// The source rows of the band; these kernels never touch the destination.
bool sourceRows(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight);
    return *start < *end && req->srcBits;
}

Histogram* histogramParameter(const QVariantMap& band)
{
    return static_cast<Histogram*>(qvariant_cast<void*>(band.value(QStringLiteral("histogram"))));
}

// Counts count(pixel, local) over the band into a private histogram, then merges it once.
template <class Count>
void countRows(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, Count&& count)
{
    Histogram* target = histogramParameter(band);
    if (!target)
        return;
    int start, end;
    if (!sourceRows(req, band, &start, &end))
        return;
    auto local = std::make_unique<Histogram>();
    // Neighbouring pixels of a photo often share a value: counting odd pixels into a second
    // table keeps one increment from waiting on the one before.
    int odd[3][256] = {};
    const int width = req->srcWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const quint32* in = src + qsizetype(y) * width;
        int x = 0;
        for (; x + 1 < width; x += 2) {
            count(in[x], local->counts);
            count(in[x + 1], odd);
        }
        if (x < width)
            count(in[x], local->counts);
        worker->stepProgress(1);
    }
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i)
            local->counts[c][i] += odd[c][i];
    }
    target->add(*local);
}

// Throws when a step of the device road fails; the road's own handler catches it.
void require(bool ok)
{
    if (!ok)
        throw std::exception();
}

// The device counts into 16-bit partials per row, which a row of more pixels could overflow.
constexpr int kGpuMaxRowPixels = 65535;

// Counts Y, Cb and Cr on the device: one item per source row gathers partial counts, then one
// item per bin and channel sums them. Any failure adds nothing and leaves the request to the
// CPU rerun.
void histogramYuvOnGpu(FilterThreadWorkerReq* req, Histogram* target, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    if (!req->srcBits || w <= 0 || h <= 0)
        return;
    if (w > kGpuMaxRowPixels) {
        worker->setGpuError(1);
        return;
    }
    auto local = std::make_unique<Histogram>();
    GpuKernelRunner runner;
    try {
        require(runner.loadProgram(QStringLiteral("histogramyuv.cl"), w, h, 4));
        require(runner.createKernel(QStringLiteral("histogramyuv"), 0));
        runner.setSource(req->srcBits, w, h);
        runner.defineExtraBuffer(0, quint64(h) * 768 * 2, 0);
        for (int c = 0; c < 3; ++c) {
            runner.defineExtraBuffer(1 + c, sizeof(local->counts[c]), 0);
            runner.setExtraData(1 + c, local->counts[c]);
        }
        runner.addSourceArg();
        // The device writes the partial counts, so the buffer must be writable there; with no
        // host copy of it nothing is read back.
        runner.addExtraArg(0, true);
        runner.addIntArg(w);
        runner.addPieceValueArg(1);
        runner.addRealOffsetArg();
        require(runner.planPieces(1, h, 0, 0, 0) > 0);

        runner.resetMemoryTotals();
        require(runner.createKernel(QStringLiteral("consolidateHist"), 0));
        runner.addExtraArg(0, false);
        for (int c = 0; c < 3; ++c)
            runner.addExtraArg(1 + c, true);
        runner.addIntArg(h);
        // The sums have no row offset to continue from, so they run as one piece whatever the
        // pixel limit of the picture is.
        require(runner.planPieces(2, 256, 3, 256, INT_MAX) == 1);

        const int total = runner.pieceCount();
        worker->initProgress(0, total, req->progressFrom, req->progressTo);
        for (int k = 0; k < runner.kernelCount(); ++k) {
            runner.selectKernel(k);
            for (int i = 0; i < runner.pieceCount(k); ++i) {
                require(runner.runPiece(i));
                worker->stepProgress(1);
            }
        }
    } catch (const std::exception&) {
        worker->setGpuError(1);
        return;
    }
    target->add(*local);
}

} // namespace

void kernelHistogram(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    countRows(req, band, worker, [](quint32 p, int (*counts)[256]) {
        ++counts[0][(p >> 16) & 0xff];
        ++counts[1][(p >> 8) & 0xff];
        ++counts[2][p & 0xff];
    });
}

void kernelHistogramGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    countRows(req, band, worker, [](quint32 p, int (*counts)[256]) {
        const int g = (11 * int((p >> 16) & 0xff) + 16 * int((p >> 8) & 0xff) + 5 * int(p & 0xff)) >> 5;
        ++counts[0][g];
    });
}

void kernelHistogramYuv(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    Histogram* target = histogramParameter(band);
    if (!target)
        return;
    if (req->gpu) {
        histogramYuvOnGpu(req, target, worker);
        return;
    }
    countRows(req, band, worker, [](quint32 p, int (*counts)[256]) {
        int y, cb, cr;
        ColorUtil::rgbToYuv(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &y, &cb, &cr);
        ++counts[0][y];
        ++counts[1][cb];
        ++counts[2][cr];
    });
}

void kernelHistogramRGB(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt();
    auto* target = static_cast<qint32*>(qvariant_cast<void*>(band.value(QStringLiteral("histogram"))));
    const auto* src = static_cast<const uchar*>(qvariant_cast<void*>(band.value(QStringLiteral("src"))));
    if (!target || !src || bytes < 3)
        return;
    // One table per byte position and per pixel of four in a row: the counts of a pixel and of
    // its neighbours, often of one value in a photo, then do not wait on each other. They are
    // summed into the caller's single table.
    constexpr int kSets = 4;
    qint32 local[kSets][3][256] = {};
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        const uchar* p = src + qsizetype(r) * width * bytes;
        int x = 0;
        for (; x + kSets <= width; x += kSets, p += kSets * bytes) {
            for (int j = 0; j < kSets; ++j) {
                const uchar* q = p + j * bytes;
                ++local[j][0][q[0]];
                ++local[j][1][q[1]];
                ++local[j][2][q[2]];
            }
        }
        for (; x < width; ++x, p += bytes) {
            ++local[0][0][p[0]];
            ++local[0][1][p[1]];
            ++local[0][2][p[2]];
        }
        // The rows counted before a cancel still reach the caller's table.
        if (worker->isCanceled())
            break;
        worker->stepProgress(1);
    }
    QMutex* mutex = worker->sharedMutex();
    if (mutex)
        mutex->lock();
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < kSets; ++j)
            target[i] += local[j][0][i] + local[j][1][i] + local[j][2][i];
    if (mutex)
        mutex->unlock();
}
