/*
 * Reduces planes and picture bytes to sums and extremes. Each band scans its rows into local
 * variables without locking, then merges them into the caller's values under the shared mutex. The
 * caller must set those values before the first band runs, because the kernels only add to them or
 * widen them, and may read them only after the last band has merged.
 */
#include "editor/kernels/TonemapStatisticsKernels.h"

#include "editor/kernels/PlaneBands.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

using namespace PlaneBands;

// Every band folds its local sums, minima and maxima once into the caller's accumulators.

void kernelTonemapAverage(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* red = pointer<float>(band, "red");
    const float* green = pointer<float>(band, "green");
    const float* blue = pointer<float>(band, "blue");
    float* avg = pointer<float>(band, "avg");
    const int w = intValue(band, "width");
    int start = 0, end = 0;
    if (!red || !green || !blue || !avg || w <= 0 || !items(band, &start, &end))
        return;
    // Local sums avoid a lock for each pixel. Float addition depends on order, so a different
    // split into bands or merge order can change the last digits.
    float sr = 0, sg = 0, sb = 0;
    forEach(start, end, worker, req, Cancel::Polls, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            sr += red[i];
            sg += green[i];
            sb += blue[i];
        }
    });
    QMutexLocker lock(worker->sharedMutex());
    // These are sums, not means; dividing by the pixel count is left to the caller. Bands with red
    // sums of 12 and 20 add 32 to avg[0].
    avg[0] += sr;
    avg[1] += sg;
    avg[2] += sb;
}

void kernelTonemapLuminanceEq(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* gray = pointer<float>(band, "gray");
    const float* logbuf = pointer<float>(band, "logbuf");
    float* minimum = pointer<float>(band, "min");
    float* maximum = pointer<float>(band, "max");
    float* average = pointer<float>(band, "avg");
    float* adapted = pointer<float>(band, "adapted");
    const int w = intValue(band, "width");
    int start = 0, end = 0;
    if (!gray || !logbuf || !minimum || !maximum || !average || !adapted || w <= 0 || !items(band, &start, &end))
        return;
    // The range starts from a pixel of the band, not from 0, which would be a false minimum for a
    // plane of 0.3 to 0.7.
    float lo = gray[qsizetype(start) * w], hi = lo, sum = 0, logSum = 0;
    forEach(start, end, worker, req, Cancel::RunsToEnd, [&](int y) {
        const float* row = gray + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float v = row[x];
            // fmin and fmax return the other operand when one is NaN, so a NaN pixel does not
            // replace a range already found.
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
            // A table entry is looked up for each pixel, so logbuf must cover every index that
            // code() gives for this plane.
            logSum += logbuf[code(v)];
            sum += v;
        }
    });
    // All four updates read and then write shared values; without the lock one band could
    // overwrite another's result. The minimum must not start below the plane's values, or it stays
    // there.
    QMutexLocker lock(worker->sharedMutex());
    *minimum = std::fmin(lo, *minimum);
    *maximum = std::fmax(hi, *maximum);
    *average += sum;
    *adapted += logSum;
}

void kernelTonemapMaxvalue(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* level = pointer<float>(band, "level");
    float* maxval = pointer<float>(band, "maxval");
    const int w = intValue(band, "width");
    int start = 0, end = 0;
    if (!level || !maxval || w <= 0 || !items(band, &start, &end))
        return;
    float hi = level[qsizetype(start) * w];
    forEach(start, end, worker, req, Cancel::RunsToEnd, [&](int y) {
        const float* row = level + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            hi = std::fmax(hi, row[x]);
    });
    // The starting value takes part in the comparison: a maxval set to 1 stays 1 when the highest
    // level is 0.8.
    QMutexLocker lock(worker->sharedMutex());
    *maxval = std::fmax(*maxval, hi);
}

void kernelTonemapMinmaxRGB(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int* minimum = pointer<int>(band, "min");
    int* maximum = pointer<int>(band, "max");
    int start = 0, end = 0;
    if (!minimum || !maximum || !sourceRows(req, band, &start, &end))
        return;
    const int w = req->srcWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    // This reversed range gives way to the first pixel: colours 10, 200 and 90 make it 10 to 200.
    int lo = 255, hi = 0;
    forEach(start, end, worker, req, Cancel::RunsToEnd, [&](int y) {
        const quint32* row = src + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            // The three colours share one range. Alpha is not looked at, so fully transparent
            // pixels count too.
            const int r = KernelRows::red(row[x]), g = KernelRows::green(row[x]), b = KernelRows::blue(row[x]);
            lo = std::min(lo, std::min({r, g, b}));
            hi = std::max(hi, std::max({r, g, b}));
        }
    });
    QMutexLocker lock(worker->sharedMutex());
    *minimum = std::min(*minimum, lo);
    *maximum = std::max(*maximum, hi);
}

} // namespace

void registerTonemapStatisticsKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"TonemapAverage", kernelTonemapAverage},
        {"TonemapLuminanceEq", kernelTonemapLuminanceEq},
        {"TonemapMaxvalue", kernelTonemapMaxvalue},
        {"TonemapMinmaxRGB", kernelTonemapMinmaxRGB},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
