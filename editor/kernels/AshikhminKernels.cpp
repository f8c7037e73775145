#include "editor/kernels/AshikhminKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>

namespace {

using KernelRows::pointer;

bool rowBand(const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    *end = band.value(QStringLiteral("endN")).toInt();
    return *start < *end;
}

// Runs row(y) over the band, stepping progress after each row and then stopping once the run
// is canceled.
// floor(v * 255 + 0.5) kept inside the 256-entry table: a luminance outside 0..1 (or NaN) takes
// the nearer end instead of reading past it.
inline int tableIndex(float value)
{
    const float v = value * 255.0f;
    const float x = v + 0.5f;
    if (!(x >= 1.0f))
        return 0;
    return x >= 255.0f ? 255 : int(x);
}

void kernelAshikhminSimple(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const float* tmbuf = pointer<float>(band, "tmbuf");
    const int w = band.value(QStringLiteral("width")).toInt();
    int start = 0, end = 0;
    if (!src || !dst || !tmbuf || !rowBand(band, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i)
            dst[i] = tmbuf[tableIndex(src[i])];
    });
}

void kernelAshikhminScale(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* gray = pointer<float>(band, "gray");
    const float* level = pointer<float>(band, "level");
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    const int w = band.value(QStringLiteral("width")).toInt();
    int start = 0, end = 0;
    if (!gray || !level || !red || !green || !blue || !rowBand(band, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            float n = level[i], l = gray[i];
            if (1e-5f > n)
                n = 1e-5f;
            if (1e-5f > l)
                l = 1e-5f;
            // Read before any channel is written: "gray" may be one of the three planes.
            const float ratio = n / l;
            red[i] *= ratio;
            green[i] *= ratio;
            blue[i] *= ratio;
        }
    });
}

} // namespace

void registerAshikhminKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"AshikhminScale", kernelAshikhminScale},
        {"AshikhminSimple", kernelAshikhminSimple},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
