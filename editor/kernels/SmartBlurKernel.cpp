/*
 * Blurs along lines in two passes, averaging only neighbours close in value to the centre so that
 * strong edges stay. kernelSmartBlur reads the settings, checks the request and then either hands
 * the whole pass to the device or filters its band of rows or columns through filterLine. The
 * second pass reads what the first left in the destination, so the first must be complete before
 * it starts. Both passes must take the same path, because the device leaves the image transposed
 * in between.
 */
#include "editor/kernels/SmartBlurKernel.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace {

struct Tap {
    int offset;
    float weight;
};

// weights is borrowed from the band as a raw pointer; the array must hold size floats and stay
// alive for the whole call.
struct Settings {
    const float* weights = nullptr;
    int size = 0;
    int half = 0;
    int threshold = 0;
};

Settings readSettings(const QVariantMap& band)
{
    Settings s;
    s.weights = static_cast<const float*>(qvariant_cast<void*>(band.value(QStringLiteral("kernel"))));
    s.size = band.value(QStringLiteral("kernelSize")).toInt();
    // An even count would reach one weight past its end with size / 2; odd counts agree.
    s.half = s.size > 0 ? (s.size - 1) / 2 : 0;
    s.threshold = band.value(QStringLiteral("threshold")).toInt();
    return s;
}

// One line: each channel averages the neighbours within the threshold of the centre value.
void filterLine(const quint32* in, int len, quint32* out, const std::vector<Tap>& taps, int threshold)
{
    for (int i = 0; i < len; ++i) {
        const quint32 o = in[i];
        float sum[4] = {0, 0, 0, 0};
        float weight[4] = {0, 0, 0, 0};
        for (const Tap& t : taps) {
            // Past either end of the line the end pixel is repeated.
            const quint32 e = in[std::clamp(i + t.offset, 0, len - 1)];
            for (int c = 0; c < 4; ++c) {
                const int d = int((o >> (8 * c)) & 0xff) - int((e >> (8 * c)) & 0xff);
                // Channels are tested separately, alpha included. With threshold 10 and equal
                // weights, a centre of 100 takes in 95 but not 200: 195 / 2 = 97.5, stored as 98.
                if (d >= -threshold && d <= threshold) {
                    sum[c] += t.weight * float((e >> (8 * c)) & 0xff);
                    weight[c] += t.weight;
                }
            }
        }
        int v[4];
        for (int c = 0; c < 4; ++c) {
            // No weight is left when the centre's own tap was dropped as zero and no neighbour is
            // close enough, or when the threshold is negative. The centre value is then kept,
            // avoiding a division by zero.
            const float result = weight[c] != 0.0f ? sum[c] / weight[c] : float((o >> (8 * c)) & 0xff);
            v[c] = int(result + 0.5f);
        }
        // Channels may average different neighbours, so a colour can come out above alpha; the cap
        // keeps the pixel valid as premultiplied.
        const int a = std::min(255, v[3]);
        out[i] = (quint32(a) << 24) | (quint32(std::clamp(v[2], 0, a)) << 16) | (quint32(std::clamp(v[1], 0, a)) << 8) |
                 quint32(std::clamp(v[0], 0, a));
    }
}

// Runs each piece of the current kernel; a cancel ends the run after the piece it follows.
bool runPieces(GpuKernelRunner& runner, int pieces, const FilterThreadWorkerReq* req, FilterThreadWorker* worker)
{
    // Having no pieces counts as a failure, whereas a cancel returns true and so is not reported
    // as a device error.
    if (pieces <= 0)
        return false;
    worker->initProgress(0, pieces, req->progressFrom, req->progressTo);
    for (int i = 0; i < pieces; ++i) {
        if (!runner.runPiece(i))
            return false;
        worker->stepProgress(1);
        if (worker->isCanceled())
            return true;
    }
    return true;
}

// One pass on the device: the lines of what it reads are filtered and read back transposed,
// so the row pass leaves the destination turned and the column pass turns it back.
void smartBlurOnGpu(FilterThreadWorkerReq* req, const Settings& s, bool rows, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    // For an image of 300 x 200 the row pass reads 200 lines of 300 pixels, and the column pass
    // reads the turned result as 300 lines of 200.
    const int len = rows ? w : h;
    const int lines = rows ? h : w;
    std::vector<quint32> turned;
    const void* input = req->srcBits;
    // The column pass reads and writes the same destination, so it works from a copy. The copy is
    // declared before the runner and therefore outlives it.
    if (!rows) {
        const auto* dst = reinterpret_cast<const quint32*>(req->dstBits);
        turned.assign(dst, dst + qsizetype(w) * h);
        input = turned.data();
    }
    GpuKernelRunner runner;
    if (!runner.loadProgram(QStringLiteral("smartblur.cl"), len, lines, 4)) {
        worker->setGpuError(1);
        return;
    }
    runner.setSource(input, len, lines);
    runner.setDest(req->dstBits, len, lines, false);
    runner.setRotate(true);
    // Four bytes for each float weight.
    runner.defineExtraBuffer(0, quint64(s.size) * 4, 0);
    runner.setExtraData(0, s.weights);
    if (!runner.createKernel(QStringLiteral("blurxy"), 1)) {
        worker->setGpuError(1);
        return;
    }
    // Arguments are added by position, so this order has to match the parameters of blurxy.
    runner.addSourceArg();
    runner.addDestArg();
    runner.addExtraArg(0, false, 0, 0, 0);
    runner.addIntArg(len);
    runner.addPieceValueArg(1);
    runner.addIntArg(s.half);
    runner.addIntArg(s.threshold);
    if (!runPieces(runner, runner.planPieces(2, len, lines, 0, 0), req, worker))
        worker->setGpuError(1);
}

} // namespace

void kernelSmartBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const Settings s = readSettings(band);
    const bool rows = band.value(QStringLiteral("pass")).toInt() == 1;
    if (!s.weights || s.size <= 0 || !req->srcBits || !req->dstBits)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    // Rows are addressed as i * w in both images, so the sizes must agree and rows must have no
    // padding.
    if (w <= 0 || h <= 0 || req->dstWidth != w || req->dstHeight != h)
        return;
    // Returns whatever the device run did; a failure does not fall through to the loop below.
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            smartBlurOnGpu(req, s, rows, worker);
        return;
    }
    std::vector<Tap> taps;
    // Indexes run from 0 to 2 * half. Dropping zero weights spares work for every pixel without
    // changing a sum.
    for (int j = -s.half; j <= s.half; ++j) {
        const float weight = s.weights[s.half + j];
        if (weight != 0.0f)
            taps.push_back({j, weight});
    }
    const int start = std::max(0, band.value(QLatin1String(rows ? "startY" : "startX")).toInt());
    // A missing end reads as 0, so such a band does nothing.
    const int end = std::min(band.value(QLatin1String(rows ? "endY" : "endX")).toInt(), rows ? h : w);
    if (start >= end)
        return;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // The row pass goes straight from source to destination and needs no buffers.
    std::vector<quint32> column(rows ? 0 : size_t(h)), filtered(rows ? 0 : size_t(h));
    for (int i = start; i < end; ++i) {
        if (rows) {
            filterLine(src + qsizetype(i) * w, w, dst + qsizetype(i) * w, taps, s.threshold);
        } else {
            // The column is read in full before any of it is written back, which makes filtering
            // in place possible. Other columns are not touched, so bands of separate columns do
            // not affect each other.
            for (int y = 0; y < h; ++y)
                column[size_t(y)] = dst[qsizetype(y) * w + i];
            filterLine(column.data(), h, filtered.data(), taps, s.threshold);
            for (int y = 0; y < h; ++y)
                dst[qsizetype(y) * w + i] = filtered[size_t(y)];
        }
        // Tested between lines, so a cancel leaves finished lines in place and none half written.
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}
