/*
 * Balances colour over one band of rows, either in a float Lab table changed in place or from
 * packed source pixels to output pixels. kernelAbSumOfLab adds the band's a and b values to totals
 * shared between bands, and kernelAWBwithLab subtracts averages that arrive through the band map;
 * the other kernels rescale the channels of image rows. Buffers and parameters are looked up in
 * the map by name, and a kernel returns before any pixel work when a pointer it tests for or its
 * row range is missing.
 */
#include "editor/kernels/WhiteBalanceKernels.h"

#include "editor/kernels/KernelRows.h"

#include <QMutexLocker>

using namespace KernelRows;

namespace {

// The band's table rows; the table and a positive width are required.
bool tableRows(const QVariantMap& band, float** table, int* width, int* start, int* end)
{
    *table = pointer<float>(band, "table");
    *width = band.value(QStringLiteral("width")).toInt();
    *start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    *end = band.value(QStringLiteral("endN")).toInt();
    // A negative startN has been raised to 0, so -3 to 10 runs rows 0 to 9; an end at or before
    // the start means there is nothing to do.
    return *table && *width > 0 && *start < *end;
}

// Runs row(y, in, out) over the band's rows; stops after the row at which a cancel is seen.
// The mapped value mixed with the source by the strength, truncated.
int mixedByRate(int mapped, int source, double rate)
{
    // With mapped 200, source 100 and rate 0.25 this gives 50 + 75 = 125. A rate of 0 keeps the
    // source and 1 takes the mapped value; 100.5 is cut to 100, not rounded up.
    return truncByte(std::trunc(mapped * rate + source * (1.0 - rate)));
}

} // namespace

void kernelAbSumOfLab(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* table;
    int w, start, end;
    auto* ta = pointer<double>(band, "ta");
    auto* tb = pointer<double>(band, "tb");
    if (!tableRows(band, &table, &w, &start, &end) || !ta || !tb)
        return;
    // Summing into locals keeps the row loop free of the lock, which is then taken once per band.
    // The caller has to set both totals beforehand, since the band is added to what they hold.
    double sumA = 0.0, sumB = 0.0;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // Three floats per pixel: lightness, a, b. The index is widened before multiplying so that
        // a large table does not overflow int.
        const float* row = table + qsizetype(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            sumA += double(row[3 * x + 1]);
            sumB += double(row[3 * x + 2]);
        }
        if (worker->isCanceled())
            break;
        worker->stepProgress(1);
    }
    // What was summed is merged even after a cancel; the bands meet under one lock.
    QMutexLocker lock(worker->sharedMutex());
    *ta += sumA;
    *tb += sumB;
}

void kernelAWBwithLab(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* table;
    int w, start, end;
    if (!tableRows(band, &table, &w, &start, &end))
        return;
    const double avgA = band.value(QStringLiteral("avga")).toDouble();
    const double avgB = band.value(QStringLiteral("avgb")).toDouble();
    const double rate = band.value(QStringLiteral("rate")).toDouble();
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        float* row = table + qsizetype(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            // Shifted in proportion to lightness: dark pixels little, light ones by the full average.
            const double light = double(row[3 * x]) / 100.0;
            // At lightness 50, an average of 8 and a rate of 0.5, a drops by 0.5 * 8 * 0.5 = 2.
            // The table is overwritten, so a second run over the same rows would shift them again;
            // lightness itself is left alone.
            row[3 * x + 1] = float(row[3 * x + 1] - (light * avgA) * rate);
            row[3 * x + 2] = float(row[3 * x + 2] - (light * avgB) * rate);
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

void kernelAWBwithGrayworld(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    const double fr = band.value(QStringLiteral("fr")).toDouble();
    const double fg = band.value(QStringLiteral("fg")).toDouble();
    const double fb = band.value(QStringLiteral("fb")).toDouble();
    const int w = rowWidth(req);
    KernelRows::forEachRowUntilCanceled(req, start, end, worker, [&](const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            // Plain gain per channel with no strength mix: red 100 with fr 1.2 becomes 120. Alpha
            // is carried over from the source.
            out[x] = argbLimited(alpha(p), roundByte(red(p) * fr), roundByte(green(p) * fg), roundByte(blue(p) * fb));
        }
    });
}

void kernelAWBwithQM(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    const auto* matrix = pointer<const double>(band, "matrix");
    if (!matrix || !rows(req, band, true, &start, &end))
        return;
    // The order is square and linear factor for red, then the same pair for blue, so the array
    // must hold at least four doubles.
    const float cr2 = float(matrix[0]), cr1 = float(matrix[1]), cb2 = float(matrix[2]), cb1 = float(matrix[3]);
    const double rate = band.value(QStringLiteral("rate")).toDouble();
    const int w = rowWidth(req);
    KernelRows::forEachRowUntilCanceled(req, start, end, worker, [&](const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const float R = float(red(p)), B = float(blue(p));
            // A quadratic curve through zero: with cr2 0.001 and cr1 1, red 100 maps to 10 + 100 =
            // 110, and a rate of 0.5 then gives 105. Green is the reference and passes unchanged.
            const int r = mixedByRate(roundByte((R * cr2) * R + R * cr1), red(p), rate);
            const int b = mixedByRate(roundByte((B * cb2) * B + B * cb1), blue(p), rate);
            out[x] = argbLimited(alpha(p), r, green(p), b);
        }
    });
}

void kernelAWBwithXYZ(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    const auto* gain = pointer<const float>(band, "gainfactor");
    const auto* offset = pointer<const float>(band, "offset");
    if (!gain || !offset || !rows(req, band, true, &start, &end))
        return;
    // Both arrays need three entries, in red, green, blue order. They are read once here, before
    // the rows are run.
    const float g0 = gain[0], g1 = gain[1], g2 = gain[2];
    const float o0 = offset[0], o1 = offset[1], o2 = offset[2];
    const double rate = band.value(QStringLiteral("rate")).toDouble();
    const int w = rowWidth(req);
    KernelRows::forEachRowUntilCanceled(req, start, end, worker, [&](const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const int r = red(p), g = green(p), b = blue(p);
            // Gain first, then offset, then the mix: red 100 with gain 1.5 and offset -10 maps to
            // 140, and a rate of 0.5 brings it to 120.
            out[x] = argbLimited(alpha(p), mixedByRate(roundByte(float(r) * g0 + o0), r, rate),
                                 mixedByRate(roundByte(float(g) * g1 + o1), g, rate),
                                 mixedByRate(roundByte(float(b) * g2 + o2), b, rate));
        }
    });
}
