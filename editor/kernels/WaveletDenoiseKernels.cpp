/*
 * Splits a float image plane into a smooth part and a detail part, shrinks small details according
 * to local brightness and sums the parts into a destination plane. Each call runs one step, picked
 * by the band's "func" entry, over that band's rows or columns. The data dictates the order at a
 * level: transformY smooths hpass into lpass, transformX finishes lpass in place, calcStdevs turns
 * hpass into the detail, and calcThreshold shrinks that detail. update adds a low-pass plane to
 * dst. Bands write disjoint lines of the planes as long as their ranges do not overlap; the class
 * totals are shared and need the worker's mutex.
 */
#include "editor/kernels/WaveletDenoiseKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kClasses = 5;

// Mirrors an index about the first and the last sample until it lies inside the line.
inline qint64 mirrored(qint64 i, qint64 count)
{
    // A single sample would make the period below 0, and the remainder a division by zero.
    if (count <= 1)
        return 0;
    const qint64 period = 2 * (count - 1);
    // The reflected line is even and periodic, so the sign can be dropped first. With count 5 the
    // period is 8: index -2 gives 2, and index 6 gives 8 - 6 = 2.
    i = std::llabs(i) % period;
    return i < count ? i : period - i;
}

// Intensity class of a low-pass value in 0..1.
inline int intensityClass(float lowPass)
{
    // Compared as double, so the float nearest 0.2, slightly above it, falls in class 1 and not 0.
    // Values below 0 land in class 0, those above 1 in class 4.
    const double v = lowPass;
    if (v <= 0.2)
        return 0;
    if (v <= 0.4)
        return 1;
    if (v <= 0.6)
        return 2;
    if (v <= 0.8)
        return 3;
    return 4;
}

// A missing key yields null, which the steps test for before they touch a plane.
float* plane(const QVariantMap& band, const char* key)
{
    return static_cast<float*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

struct Band {
    int start = 0;
    int end = 0;
};

// Half-open range clipped to the picture; missing entries read as 0 and give an empty band.
Band rows(const FilterThreadWorkerReq* req, const QVariantMap& band)
{
    return {std::max(0, band.value(QStringLiteral("startY")).toInt()),
            std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight)};
}

// Runs line(i) over the band's rows or columns, one progress step and one cancel poll after each.
template <class Line>
void forEachLine(const FilterThreadWorkerReq* req, Band b, FilterThreadWorker* worker, Line&& line)
{
    if (b.start >= b.end)
        return;
    worker->initProgress(b.start, b.end, req->progressFrom, req->progressTo);
    for (int i = b.start; i < b.end; ++i) {
        line(i);
        worker->stepProgress(1);
        // Polled after the line, so a non-empty band finishes at least one line even when already
        // cancelled.
        if (worker->isCanceled())
            return;
    }
}

qint64 spacingOf(const QVariantMap& band)
{
    // The mask keeps the shift within 0..31, and the 64-bit operand keeps 1 << 31 positive. Level
    // 3 gives a spacing of 8.
    return qint64(1) << (band.value(QStringLiteral("level")).toInt() & 31);
}

void transformY(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* hpass = plane(band, "hpass");
    float* lpass = plane(band, "lpass");
    if (!hpass || !lpass)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const qint64 s = spacingOf(band);
    std::vector<float> scratch(size_t(std::max(w, h)));
    forEachLine(req, rows(req, band), worker, [&](int y) {
        atrousLine(hpass + qsizetype(y) * w, w, 1, s, scratch.data());
        float* out = lpass + qsizetype(y) * w;
        // The weights 2 + 1 + 1 sum to 4, so a quarter keeps a flat area at its value.
        for (int x = 0; x < w; ++x)
            out[x] = scratch[size_t(x)] * 0.25f;
    });
}

// Works in place on the rows transformY wrote. A column crosses the whole height, so every row
// band must be done before this starts.
void transformX(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* lpass = plane(band, "lpass");
    if (!lpass)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const qint64 s = spacingOf(band);
    std::vector<float> scratch(size_t(std::max(w, h)));
    const Band columns{std::max(0, band.value(QStringLiteral("startX")).toInt()),
                       std::min(band.value(QStringLiteral("endX")).toInt(), w)};
    forEachLine(req, columns, worker, [&](int x) {
        // The result goes through scratch because later samples of the column still read the
        // unsmoothed earlier ones.
        atrousLine(lpass + x, h, w, s, scratch.data());
        for (int y = 0; y < h; ++y)
            lpass[qsizetype(y) * w + x] = scratch[size_t(y)] * 0.25f;
    });
}

void calcStdevs(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* lpass = plane(band, "lpass");
    float* hpass = plane(band, "hpass");
    auto* stdev = static_cast<double*>(qvariant_cast<void*>(band.value(QStringLiteral("stdev"))));
    auto* samples = static_cast<int*>(qvariant_cast<void*>(band.value(QStringLiteral("samples"))));
    if (!lpass || !hpass || !stdev || !samples)
        return;
    const int w = req->srcWidth;
    const float thold = band.value(QStringLiteral("thold")).toFloat();
    double sums[kClasses] = {};
    int counts[kClasses] = {};
    forEachLine(req, rows(req, band), worker, [&](int y) {
        const qsizetype row = qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float d = hpass[row + x] - lpass[row + x];
            // Replaces the plane by its detail, so a second run over the same rows would subtract
            // lpass twice.
            hpass[row + x] = d;
            // Details at or beyond thold in size stay out of the statistics but remain in hpass.
            if (-thold < d && d < thold) {
                const int k = intensityClass(lpass[row + x]);
                sums[k] += d * d;
                ++counts[k];
            }
        }
    });
    // A cancelled band still hands in what it gathered.
    QMutex* mutex = worker->sharedMutex();
    // Bands add to the same totals; gathering locally first means one lock per band. What is added
    // to stdev is a sum of squares, with no division or root taken here.
    QMutexLocker lock(mutex);
    for (int k = 0; k < kClasses; ++k) {
        stdev[k] += sums[k];
        samples[k] += counts[k];
    }
}

void calcThreshold(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* lpass = plane(band, "lpass");
    float* hpass = plane(band, "hpass");
    float* dst = plane(band, "dst");
    const auto* stdev = static_cast<const double*>(qvariant_cast<void*>(band.value(QStringLiteral("stdev"))));
    if (!lpass || !hpass || !dst || !stdev)
        return;
    const int w = req->srcWidth;
    const bool addDetails = band.value(QStringLiteral("nHpass")).toInt() != 0;
    const float threshold = band.value(QStringLiteral("threshold")).toFloat();
    const float softness = band.value(QStringLiteral("softness")).toFloat();
    const float keep = float(1.0 - double(softness));
    float classThreshold[kClasses];
    // Uses the stdev entries as they stand, as one factor per class.
    for (int k = 0; k < kClasses; ++k)
        classThreshold[k] = float(stdev[k]) * threshold;
    forEachLine(req, rows(req, band), worker, [&](int y) {
        const qsizetype row = qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float t = classThreshold[intensityClass(lpass[row + x])];
            const float d = hpass[row + x];
            // Both branches meet at the threshold. With t = 0.1 and softness 0.25, keep is 0.75: d
            // = 0.3 becomes 0.225, d = 0.05 becomes 0.0125, and d = 0.1 gives 0.025 either way.
            // Softness 1 leaves details unchanged, 0 removes the small ones.
            const float v = d < -t ? d + t * keep : d > t ? d - t * keep : softness * d;
            hpass[row + x] = v;
            if (addDetails)
                dst[row + x] += v;
        }
    });
}

void update(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* lpass = plane(band, "lpass");
    float* dst = plane(band, "dst");
    if (!lpass || !dst)
        return;
    const int w = req->srcWidth;
    forEachLine(req, rows(req, band), worker, [&](int y) {
        const qsizetype row = qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            dst[row + x] += lpass[row + x];
    });
}

} // namespace

void atrousLine(const float* in, int count, int stride, qint64 spacing, float* out)
{
    if (count <= 0 || !in || !out)
        return;
    const qsizetype step = stride;
    // The mirrored reads are needed only within one spacing of either end.
    const qint64 innerFrom = std::min<qint64>(spacing, count);
    // With count 10 and spacing 4, samples 4 and 5 are read directly. With count 5 the middle
    // range is empty, and the max stops the last loop from redoing samples.
    const qint64 innerTo = std::max<qint64>(innerFrom, count - spacing);
    auto at = [&](qint64 i) { return in[mirrored(i, count) * step]; };
    for (qint64 i = 0; i < innerFrom; ++i)
        out[i] = 2 * at(i) + at(i - spacing) + at(i + spacing);
    for (qint64 i = innerFrom; i < innerTo; ++i)
        out[i] = 2 * in[i * step] + in[(i - spacing) * step] + in[(i + spacing) * step];
    for (qint64 i = innerTo; i < count; ++i)
        out[i] = 2 * at(i) + at(i - spacing) + at(i + spacing);
}

void kernelDenoiseYCC(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (req->srcWidth <= 0 || req->srcHeight <= 0)
        return;
    // An unknown name matches no branch and leaves the planes untouched.
    const QString func = band.value(QStringLiteral("func")).toString();
    if (func == QLatin1String("transformY"))
        transformY(req, band, worker);
    else if (func == QLatin1String("transformX"))
        transformX(req, band, worker);
    else if (func == QLatin1String("calcStdevs"))
        calcStdevs(req, band, worker);
    else if (func == QLatin1String("calcThreshold"))
        calcThreshold(req, band, worker);
    else if (func == QLatin1String("update"))
        update(req, band, worker);
}
