#include "editor/kernels/MantiukKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/Array2D.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using KernelRows::itemBand;

using KernelRows::pointer;

int planeWidth(const QVariantMap& band)
{
    return band.value(QStringLiteral("width")).toInt();
}

// Runs row(y) over the band, stepping progress after each row when asked and stopping between
// rows once the run is canceled.
void kernelMantiukNormalizeRGBL(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    float* gray = pointer<float>(band, "gray");
    const float maxlum = band.value(QStringLiteral("maxlum")).toFloat();
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!red || !green || !blue || !gray || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float m = maxlum * 1e-7f;
    KernelRows::forEachRowIndex(req, start, end, worker, true, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            const float l = std::max(gray[i], m);
            // One reciprocal and three products instead of three divisions.
            const float q = 1.0f / l;
            red[i] = std::max(red[i], m) * q;
            green[i] = std::max(green[i], m) * q;
            blue[i] = std::max(blue[i], m) * q;
            gray[i] = std::log10(l);
        }
    });
}

void kernelMantiukGradient(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    auto* gradient = pointer<Array2D<XYGradient>>(band, "gradient");
    if (!src || !gradient || !gradient->data || gradient->cols == 0 || gradient->cols > quint64(INT_MAX) ||
        gradient->rows > quint64(INT_MAX))
        return;
    const int cols = int(gradient->cols), rows = int(gradient->rows);
    int start = 0, end = 0;
    if (!itemBand(band, rows, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, true, [&](int y) {
        const float* l = src + qsizetype(y) * cols;
        XYGradient* g = gradient->data + qsizetype(y) * cols;
        for (int x = 0; x + 1 < cols; ++x)
            g[x].gx = l[x + 1] - l[x];
        g[cols - 1].gx = 0;
        if (y + 1 < rows) {
            const float* below = l + cols;
            for (int x = 0; x < cols; ++x)
                g[x].gy = below[x] - l[x];
        } else {
            for (int x = 0; x < cols; ++x)
                g[x].gy = 0;
        }
    });
}

void kernelMantiukMultiply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* dst = pointer<XYGradient>(band, "dst");
    const auto* src = pointer<XYGradient>(band, "src");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!dst || !src || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, false, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            dst[i].gx *= src[i].gx;
            dst[i].gy *= src[i].gy;
        }
    });
}

void kernelMantiukDivergence(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* gradient = pointer<XYGradient>(band, "gradient");
    float* div = pointer<float>(band, "div");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!gradient || !div || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, false, [&](int y) {
        const XYGradient* g = gradient + qsizetype(y) * w;
        const XYGradient* above = y > 0 ? g - w : nullptr;
        float* out = div + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            float d = g[x].gx;
            if (x > 0)
                d = g[x].gx - g[x - 1].gx;
            float e = g[x].gy;
            if (above)
                e = g[x].gy - above[x].gy;
            out[x] = out[x] + d + e;
        }
    });
}

} // namespace

void registerMantiukKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"MantiukNormalizeRGBL", kernelMantiukNormalizeRGBL},
        {"MantiukGradient", kernelMantiukGradient},
        {"MantiukMultiply", kernelMantiukMultiply},
        {"MantiukDivergence", kernelMantiukDivergence},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
