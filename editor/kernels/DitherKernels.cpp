#include "editor/kernels/DitherKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>

namespace {

using KernelRows::forEachRow;
using KernelRows::pointer;
using KernelRows::sameSizeRowBand;

inline int luminance(quint32 p)
{
    return ditherLuminance(p);
}

inline quint32 blackOrWhite(quint32 p, bool white)
{
    return ditherPixel(p, white);
}

// A float error sum truncated toward zero, kept inside the int range.
inline int truncLevel(float v)
{
    if (!(v == v))
        return 0;
    return v >= 1.0e9f ? 1000000000 : v <= -1.0e9f ? -1000000000 : int(v);
}

struct Diffusion {
    const int* table;
    float* errors;
    int divisor, xLeft, xRight, yDown, threshold;
};

// Error diffusion over rows start..end in row order; each error reaches only rows below and
// pixels to the right, so one pass in this order is the whole result.
void diffuseRows(FilterThreadWorkerReq* req, int start, int end, const Diffusion& d, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const int v = truncLevel(float(luminance(in[x])) + d.errors[qsizetype(y) * w + x]);
            const bool white = v >= d.threshold;
            out[x] = blackOrWhite(in[x], white);
            const int e = white ? v - 255 : v;
            if (e == 0 || d.yDown < 0)
                continue;
            const int* weight = d.table;
            for (int r = 0; r <= d.yDown; ++r) {
                for (int c = d.xLeft; c <= d.xRight; ++c) {
                    const int wgt = *weight++;
                    if ((r == 0 && c <= 0) || wgt == 0 || x + qint64(c) < 0 || x + qint64(c) >= w ||
                        y + qint64(r) >= h)
                        continue;
                    d.errors[(qsizetype(y) + r) * w + x + c] += float(double(e) * wgt) / float(d.divisor);
                }
            }
        }
    });
}

// The rows of the whole dispatch and whether this band is the one that carries them: errors flow
// into the rows of later bands, so bands running side by side would race on them.
bool wholeDispatch(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    int owner = -1, first = -1, lo = 0, hi = 0;
    for (int i = 0; i < req->bands.size(); ++i) {
        const QVariantMap& other = req->bands.at(i);
        if (&other == &band)
            owner = i;
        const int s = std::max(0, other.value(QStringLiteral("startY")).toInt());
        const int e = std::min(other.value(QStringLiteral("endY")).toInt(), req->srcHeight);
        if (s >= e)
            continue;
        if (first < 0 || s < lo) {
            first = i;
            lo = s;
        }
        hi = std::max(hi, e);
    }
    if (owner < 0)
        return true; // called directly with a band of its own: that band is all there is
    if (owner != first)
        return false;
    *start = lo;
    *end = hi;
    return true;
}

} // namespace

void kernelDither(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int type = band.value(QStringLiteral("ditherType")).toInt();
    const int threshold = band.value(QStringLiteral("threshold")).toInt();
    const int w = req->srcWidth;
    if (type == 0) {
        forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
            for (int x = 0; x < w; ++x)
                out[x] = blackOrWhite(in[x], luminance(in[x]) >= threshold);
        });
        return;
    }
    const int* table = pointer<const int>(band, "table");
    if (type == 1 || type == 2) {
        const int tw = band.value(QStringLiteral("tableWidth")).toInt();
        const int th = band.value(QStringLiteral("tableHeight")).toInt();
        if (!table || tw <= 0 || th <= 0)
            return;
        forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
            const int* offsets = table + qsizetype(y % th) * tw;
            for (int x = 0; x < w; ++x)
                out[x] = blackOrWhite(in[x], qint64(luminance(in[x])) + offsets[x % tw] >= threshold);
        });
        return;
    }
    Diffusion d{table,
                pointer<float>(band, "errors"),
                band.value(QStringLiteral("divisor")).toInt(),
                band.value(QStringLiteral("xLeft")).toInt(),
                band.value(QStringLiteral("xRight")).toInt(),
                band.value(QStringLiteral("yDown")).toInt(),
                threshold};
    // Weights are only read when an error is passed on; without weights or a divisor there is no
    // diffusion to do.
    const bool passesOn = d.yDown >= 0;
    if (!d.errors || (passesOn && (!d.table || d.divisor == 0)))
        return;
    if (!wholeDispatch(req, band, &start, &end)) {
        // The first band does these rows; this one has nothing left to count.
        worker->initProgress(0, 1, req->progressFrom, req->progressTo);
        worker->stepProgress(1);
        return;
    }
    diffuseRows(req, start, end, d, worker);
}
