/*
 * Blurs a picture by giving each pixel the mean of the disc around it, counting just the pixels
 * inside the picture. A table of half-widths, one per row offset, describes the disc for both
 * roads. On the CPU each band slides a window along its rows and updates running sums at the
 * disc's rim; on the GPU one call handles the whole picture in two kernels, the second reading
 * what the first stored. Rows are taken as tightly packed, and source and destination must be
 * separate buffers.
 */
#include "editor/kernels/LensBlurKernel.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

namespace {

constexpr int kPiecePixels = 0x200000;

// e = ((2r + 1)^2 + 2) / 4 = r^2 + r, in 64 bits so large radii keep their disc.
qint64 discLimit(int r)
{
    // This is the largest whole number below (r + 0.5)^2, so the disc reaches half a pixel past r.
    // For r = 1 it is 2, which lets the diagonal neighbours in.
    return qint64(r) * r + r;
}

// Stands in for the blur when the radius is 0 or less. With poll set, a cancelled band stops after
// the row it has just copied.
void copyRows(FilterThreadWorkerReq* req, int start, int end, FilterThreadWorker* worker, bool poll)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int w = req->srcWidth;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        std::copy(src + qsizetype(y) * w, src + qsizetype(y) * w + w, dst + qsizetype(y) * req->dstWidth);
        if (poll && worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Sums of a row's window. 32 bits hold a disc's sums up to a radius of 1449 (255 x 2899^2 < 2^31);
// larger discs sum in 64 bits.
template <class Sum>
struct Window {
    Sum a = 0, r = 0, g = 0, b = 0, count = 0;

    void add(quint32 p)
    {
        a += Sum(p >> 24);
        r += Sum((p >> 16) & 0xff);
        g += Sum((p >> 8) & 0xff);
        b += Sum(p & 0xff);
        ++count;
    }
    void sub(quint32 p)
    {
        a -= Sum(p >> 24);
        r -= Sum((p >> 16) & 0xff);
        g -= Sum((p >> 8) & 0xff);
        b -= Sum(p & 0xff);
        --count;
    }
    // The count must not be 0; it never is here, as a window holds at least its centre pixel.
    // Channels are capped at the mean alpha to keep the result valid as premultiplied: sums a =
    // 510 and r = 600 over 4 pixels give 127 for both.
    quint32 pixel() const
    {
        const Sum alpha = a / count;
        return (quint32(alpha) << 24) | (quint32(std::min(r / count, alpha)) << 16) |
               (quint32(std::min(g / count, alpha)) << 8) | quint32(std::min(b / count, alpha));
    }
};

// Sliding costs at most two updates per disc row and pixel, where summing afresh would cost the
// disc's whole area. The sums are rebuilt at column 0 of each row, so no row depends on another.
template <class Sum>
void blurRows(FilterThreadWorkerReq* req, int start, int end, int r, const std::vector<int>& half,
              FilterThreadWorker* worker)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int w = req->srcWidth, h = req->srcHeight;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const int top = -std::min(r, y), bottom = std::min(r, h - 1 - y);
        Window<Sum> s;
        for (int dy = top; dy <= bottom; ++dy) {
            const quint32* line = src + qsizetype(y + dy) * w;
            const int reach = std::min(half[size_t(std::abs(dy))], w - 1);
            for (int k = 0; k <= reach; ++k)
                s.add(line[k]);
        }
        quint32* out = dst + qsizetype(y) * req->dstWidth;
        for (int x = 0; x < w; ++x) {
            out[x] = s.pixel();
            for (int dy = top; dy <= bottom; ++dy) {
                const int hw = half[size_t(std::abs(dy))];
                const quint32* line = src + qsizetype(y + dy) * w;
                // With hw = 2 and x = 5 the row's span moves from 3..7 to 4..8, losing column 3
                // and gaining 8. Columns left of the picture were never added, so they are not
                // taken away.
                if (x - hw >= 0)
                    s.sub(line[x - hw]);
                // Computed in 64 bits, since x + 1 + hw could overflow an int for a huge radius.
                if (qint64(x) + 1 + hw < w)
                    s.add(line[x + 1 + hw]);
            }
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

struct GpuFailure : std::exception {
};

// Turns a failed GPU step into an exception, so the one handler below deals with them all.
void check(bool ok)
{
    if (!ok)
        throw GpuFailure();
}

// Several pieces may be forced for every caller; the device's limit stays the upper bound.
int pieceLimit()
{
    const int forced = GpuKernelRunner::defaultPixelLimit();
    return forced > 0 ? std::min(forced, kPiecePixels) : kPiecePixels;
}

// "prepare" stores, per pixel, what the window gains and loses when it moves one pixel to the
// right (16 bytes of channel changes and 4 of count change); "lensblur" then walks each row.
void lensBlurOnGpu(FilterThreadWorkerReq* req, int r, const std::vector<int>& half, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    try {
        check(runner.loadProgram(QStringLiteral("lensblur.cl"), w, h, 4));
        runner.defineExtraBuffer(0, quint64(w) * quint64(h) * 16, GpuKernelRunner::ExtraAlloc);
        runner.defineExtraBuffer(1, quint64(w) * quint64(h) * 4, GpuKernelRunner::ExtraAlloc);
        runner.defineExtraBuffer(2, quint64(r + 1) * 4, GpuKernelRunner::ExtraAlloc);
        runner.setExtraData(2, half.data());

        check(runner.createKernel(QStringLiteral("prepare"), 0));
        runner.setSource(req->srcBits, w, h);
        // Both images count before the first plan, so both kernels plan from the same total.
        runner.setDest(req->dstBits, w, h, false);
        // The window reaches r rows up and down, past the rows of a piece.
        runner.setMargins(r, r);
        runner.addSourceArg();
        runner.addExtraArg(0, true, 16);
        runner.addExtraArg(1, true, 4);
        runner.addExtraArg(2, false);
        runner.addIntArg(w);
        runner.addPieceValueArg(1);
        runner.addIntArg(r);
        runner.addOffsetArg();
        runner.addOffsetTotalArg();
        const int preparePieces = runner.planPieces(2, w, h, 0, pieceLimit());

        check(runner.createKernel(QStringLiteral("lensblur"), 1));
        runner.setMargins(r, r);
        runner.addSourceArg();
        runner.addDestArg();
        runner.addExtraArg(0, false, 16);
        runner.addExtraArg(1, false, 4);
        runner.addExtraArg(2, false);
        runner.addIntArg(w);
        runner.addPieceValueArg(1);
        runner.addIntArg(r);
        // r^2 + r no longer fits an int from r = 46341 on, so it is capped.
        runner.addIntArg(int(std::min<qint64>(discLimit(r), INT_MAX)));
        runner.addOffsetArg();
        runner.addOffsetTotalArg();
        const int blurPieces = runner.planPieces(1, h, 0, 0, pieceLimit());
        // The blur reads the changes piece by piece, so both kernels must cut the rows alike.
        const GpuKernelRunner::KernelRecord* a = runner.kernelRecord(0);
        const GpuKernelRunner::KernelRecord* b = runner.kernelRecord(1);
        check(preparePieces > 0 && blurPieces > 0 && a && b && a->pieces == b->pieces &&
              a->rowsPerPiece == b->rowsPerPiece);

        worker->initProgress(0, preparePieces + blurPieces, req->progressFrom, req->progressTo);
        // All pieces of the first kernel run before the second starts, because the blur reads the
        // stored changes.
        for (int k = 0; k < 2; ++k) {
            runner.selectKernel(k);
            const int pieces = k == 0 ? preparePieces : blurPieces;
            for (int i = 0; i < pieces; ++i) {
                check(runner.runPiece(i));
                worker->stepProgress(1);
            }
        }
    } catch (const std::exception&) {
        // The failure is only recorded on the worker; the destination may be partly written by
        // then, and no CPU blur follows here.
        worker->setGpuError(1);
    }
}

} // namespace

// A negative radius gives an empty table, any other radius + 1 entries.
QVector<int> lensBlurHalfWidths(int radius)
{
    QVector<int> table;
    if (radius < 0)
        return table;
    table.resize(radius + 1);
    const qint64 e = discLimit(radius);
    int k = radius;
    for (int j = 0; j <= radius; ++j) {
        // k never grows as j does, so one downward walk fills the table. For radius 2 the limit is
        // 6: j = 1 keeps k = 2 (1 + 4), j = 2 drops it to 1 (4 + 1), giving 2, 2, 1.
        while (k > 0 && qint64(j) * j + qint64(k) * k > e)
            --k;
        table[j] = k;
    }
    return table;
}

void kernelLensBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int r = band.value(QStringLiteral("radius")).toInt();
    if (!req->srcBits || !req->dstBits || req->srcWidth <= 0 || req->srcHeight <= 0 ||
        req->dstWidth != req->srcWidth || req->dstHeight != req->srcHeight)
        return;
    if (req->gpu && r > 0) {
        const QVector<int> table = lensBlurHalfWidths(r);
        lensBlurOnGpu(req, r, std::vector<int>(table.begin(), table.end()), worker);
        return;
    }
    // A GPU request covers the whole picture whatever rows the band names; other requests are
    // clipped to it.
    const int start = req->gpu ? 0 : std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = req->gpu ? req->srcHeight : std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight);
    if (start >= end)
        return;
    if (r <= 0) {
        copyRows(req, start, end, worker, !req->gpu);
        return;
    }
    const QVector<int> table = lensBlurHalfWidths(r);
    const std::vector<int> half(table.begin(), table.end());
    // Radius 1449 is the last whose sums fit 32 bits, which are preferred as the smaller type.
    if (r < 1450)
        blurRows<int>(req, start, end, r, half, worker);
    else
        blurRows<qint64>(req, start, end, r, half, worker);
}
