#include "editor/kernels/DurandKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/KernelRows.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

using KernelRows::pointer;

// The band's rows [start, end); an empty or inverted band has nothing to do.
bool rowBand(const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    *end = band.value(QStringLiteral("endN")).toInt();
    return *start < *end;
}

// Runs row(y) over the band, stepping progress after each row and then stopping once the run
// is canceled.
void kernelDurandIntensity(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* red = pointer<float>(band, "red");
    const float* green = pointer<float>(band, "green");
    const float* blue = pointer<float>(band, "blue");
    float* dst = pointer<float>(band, "dst");
    float* minpos = pointer<float>(band, "minpos");
    const int w = band.value(QStringLiteral("width")).toInt();
    int start = 0, end = 0;
    if (!red || !green || !blue || !dst || !minpos || !rowBand(band, &start, &end))
        return;
    float m = 1e10f;
    KernelRows::forEachRowIndex(req, start, end, worker, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            // 1/61 in single precision: the weights 20, 40 and 1 sum to 61.
            const float v = ((green[i] * 40.0f + red[i] * 20.0f) + blue[i]) * 0.016393442f;
            dst[i] = v;
            if (m > v && v > 0.0f)
                m = v;
        }
    });
    QMutexLocker lock(worker->sharedMutex());
    if (*minpos > m)
        *minpos = m;
}

void kernelDurandLog(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* dst = pointer<float>(band, "dst");
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    const float minpos = band.value(QStringLiteral("minpos")).toFloat();
    const int w = band.value(QStringLiteral("width")).toInt();
    int start = 0, end = 0;
    if (!dst || !red || !green || !blue || !rowBand(band, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            float v = dst[i];
            // Pixels darker than the smallest positive intensity take that one, so no ratio
            // divides by 0.
            if (minpos > v)
                v = minpos;
            red[i] /= v;
            green[i] /= v;
            blue[i] /= v;
            dst[i] = std::log(v);
        }
    });
}

// The sRGB transfer function of L = e^v, without computing L: the linear part ends at
// ln 0.0031308.
inline float encoded(float v)
{
    if (v <= -5.7664666f)
        return 12.92f * std::exp(v);
    return 1.055f * std::exp(v * 0.41666666f) - 0.055f;
}

void kernelDurandApply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* input = pointer<float>(band, "input");
    const float* base = pointer<float>(band, "base");
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    const float minb = band.value(QStringLiteral("minb")).toFloat();
    const float cf = band.value(QStringLiteral("cf")).toFloat();
    const int w = band.value(QStringLiteral("width")).toInt();
    int start = 0, end = 0;
    if (!input || !base || !red || !green || !blue || !rowBand(band, &start, &end))
        return;
    const float e = std::pow(cf, 0.82f);
    // The colour ratios are raised to s, which grows with the compression.
    const float s = 2.48f * e / (1.48f * e + 1.0f);
    const float k = cf * minb + 4.3f;
    const float c1 = cf - 1.0f;
    KernelRows::forEachRowIndex(req, start, end, worker, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            // cf * (base - minb) + (input - base) - 4.3: the base compressed, the detail kept.
            const float offset = c1 * base[i] + input[i] - k;
            red[i] = encoded(std::log(red[i]) * s + offset);
            green[i] = encoded(std::log(green[i]) * s + offset);
            blue[i] = encoded(std::log(blue[i]) * s + offset);
        }
    });
}

} // namespace

void registerDurandKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"DurandIntensity", kernelDurandIntensity},
        {"DurandLog", kernelDurandLog},
        {"DurandApply", kernelDurandApply},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
