#include "editor/kernels/CellophaneKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>

namespace {

using KernelRows::alpha;
using KernelRows::argbLimited;
using KernelRows::blue;
using KernelRows::green;
using KernelRows::red;

struct Offsets {
    int dxG = 0, dyG = 0, dxB = 0, dyB = 0;
};

Offsets offsets(const QVariantMap& band, int w, int h)
{
    qint64 a = 0;
    if (band.contains(QStringLiteral("level"))) {
        a = band.value(QStringLiteral("level")).toInt();
    } else {
        const double amount = band.value(QStringLiteral("amount")).toInt();
        a = qint64(std::min(w, h) * (amount * 24 / 100) / 720);
    }
    // The page never sends a negative shift; one counts as none.
    a = std::max<qint64>(0, a);
    Offsets o;
    o.dxG = int(a % w);
    o.dyG = int(a % h);
    o.dxB = int((2 * a / 3) % w);
    o.dyB = int((3 * a / 2) % h);
    return o;
}

// Offsets stay below the side, so one mirror at the far edge brings every index back inside.
inline int mirror(int v, int n)
{
    return v < n ? v : (2 * n - 1 - v) % n;
}

void cellophaneOnGpu(FilterThreadWorkerReq* req, const Offsets& o, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    // A slice of rows reads rows up to the larger vertical offset below it, and near the bottom
    // the mirrored rows as far above the image's end: both travel with the slice as margins.
    const int reach = std::max(o.dyG, o.dyB);
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QStringLiteral("cellophane.cl"), QStringLiteral("cellophane"), reach,
                              reach))
        return;
    runner.addIntArg(o.dxG);
    runner.addIntArg(o.dyG);
    runner.addIntArg(o.dxB);
    runner.addIntArg(o.dyB);
    runner.addOffsetArg();
    runner.addRealOffsetArg();
    runner.addIntArg(h);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

} // namespace

void kernelCellophane(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (req->gpu) {
        if (!gpuImagesUsable(req, worker))
            return;
        cellophaneOnGpu(req, offsets(band, req->srcWidth, req->srcHeight), worker);
        return;
    }
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const Offsets o = offsets(band, w, h);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const quint32* rowG = src + qsizetype(mirror(y + o.dyG, h)) * w;
        const quint32* rowB = src + qsizetype(mirror(y + o.dyB, h)) * w;
        for (int x = 0; x < w; ++x) {
            const int a = alpha(in[x]);
            out[x] = argbLimited(a, red(in[x]), green(rowG[mirror(x + o.dxG, w)]), blue(rowB[mirror(x + o.dxB, w)]));
        }
    });
}
