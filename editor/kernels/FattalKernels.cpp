/*
 * Implements the numeric steps of gradient-domain tone compression on float planes, one band of
 * items per call. Each kernel reads sizes, parameters and plane pointers from the band map,
 * returns without writing if a plane it needs is missing, then works through the items from start
 * to end. The kernels never call one another; they meet only in the planes, so a plane must be
 * complete before a kernel that reads neighbouring rows starts on it. The gradient total is the
 * one value summed across bands, under the worker's shared mutex. registerFattalKernels publishes
 * the functions by name.
 */
#include "editor/kernels/FattalKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/KernelRows.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <sleef.h>
#endif

namespace {

using KernelRows::bandInt;
using KernelRows::bandFloat;
using KernelRows::itemBand;
using KernelRows::forEachItem;

using KernelRows::pointer;

// The smallest magnitude or luminance the formulas divide by or raise to a power.
constexpr float kFloor = 0.0001f;

// Raised to the floor; a NaN passes unchanged.
inline float atLeastFloor(float v)
{
    return v < kFloor ? kFloor : v;
}

// Items here are single elements, not rows, so no width is read. maxlum is used as a divisor
// unchanged and has to be positive.
void kernelLogluminance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* gray = pointer<float>(band, "gray");
    float* level = pointer<float>(band, "level");
    int start = 0, end = 0;
    if (!gray || !level || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float maxlum = bandFloat(band, "maxlum");
    // One step per element and no cancel poll: the loop is too short to stop half-way.
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int n = start; n < end; ++n) {
        // Scaling puts maxlum at 100, and the added floor keeps the logarithm finite for black:
        // gray 0 gives log(0.0001), about -9.21, and gray equal to maxlum gives about 4.61.
        level[n] = std::log((gray[n] * 100.0f) / maxlum + kFloor);
        worker->stepProgress(1);
    }
}

// Separable blur in two runs: pass 0 filters rows from input into temp, any other pass filters
// columns from temp into dest. Items are rows in the first run and columns in the second. Every
// row band must be finished before a column band starts, because a column reads all rows of temp.
// Source and target of a pass must be different planes, since each output needs neighbours that
// are still unfiltered.
void kernelGaussblur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int w = bandInt(band, "width"), h = bandInt(band, "height");
    const bool rows = bandInt(band, "pass") == 0;
    const float* input = pointer<float>(band, "input");
    float* temp = pointer<float>(band, "temp");
    float* dest = pointer<float>(band, "dest");
    int start = 0, end = 0;
    // Each border formula reads the second element of its line.
    if (w < 2 || h < 2 || !temp || !itemBand(band, rows ? h : w, &start, &end))
        return;
    if (rows) {
        if (!input)
            return;
        forEachItem(start, end, worker, req, [&](int y) {
            const float* in = input + qsizetype(y) * w;
            float* out = temp + qsizetype(y) * w;
            for (int x = 1; x < w - 1; ++x)
                out[x] = ((2.0f * in[x] + in[x - 1]) + in[x + 1]) * 0.25f;
            // The missing neighbour counts as a copy of the edge value, so the weights still sum
            // to one and a flat plane stays flat: edge 4 beside 8 gives (12 + 8) / 4 = 5.
            out[0] = (3.0f * in[0] + in[1]) * 0.25f;
            out[w - 1] = (3.0f * in[w - 1] + in[w - 2]) * 0.25f;
        });
        return;
    }
    if (!dest)
        return;
    forEachItem(start, end, worker, req, [&](int x) {
        const float* in = temp + x;
        float* out = dest + x;
        const qsizetype s = w;
        for (int y = 1; y < h - 1; ++y)
            out[y * s] = ((2.0f * in[y * s] + in[(y - 1) * s]) + in[(y + 1) * s]) * 0.25f;
        out[0] = (3.0f * in[0] + in[s]) * 0.25f;
        out[(h - 1) * s] = (3.0f * in[(h - 1) * s] + in[(h - 2) * s]) * 0.25f;
    });
}

// Writes the length of the central-difference gradient and adds the band's total to grad.
// Neighbour indices are clamped at the borders, where the difference spans one pixel but keeps the
// same divider: for a row 2, 5, 9 and divider 2, gx is -3.5 in the middle and -1.5 at the left
// edge.
void kernelGradients(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int w = bandInt(band, "width"), h = bandInt(band, "height");
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    double* grad = pointer<double>(band, "grad");
    int start = 0, end = 0;
    if (w <= 0 || !src || !dst || !grad || !itemBand(band, h, &start, &end))
        return;
    const float divider = bandFloat(band, "divider");
    // Summed locally, so the mutex is taken once per band rather than once per pixel; double keeps
    // small magnitudes from vanishing in a large total.
    double sum = 0;
    forEachItem(start, end, worker, req, [&](int y) {
        const int py = y == 0 ? 0 : y - 1;
        const int ny = y + 1 == h ? y : y + 1;
        const float* row = src + qsizetype(y) * w;
        const float* up = src + qsizetype(py) * w;
        const float* down = src + qsizetype(ny) * w;
        float* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const int px = x == 0 ? 0 : x - 1;
            const int nx = x + 1 == w ? x : x + 1;
            const float gx = (row[px] - row[nx]) / divider;
            const float gy = (down[x] - up[x]) / divider;
            const float m = std::sqrt(gy * gy + gx * gx);
            out[x] = m;
            sum += double(m);
        }
    });
    // The total is added to, not set, so grad must be zeroed before the first band and read after
    // the last. Bands may arrive in any order, which can change the lowest bits.
    QMutexLocker lock(worker->sharedMutex());
    *grad += sum;
}

// Turns gradient magnitudes into factors ((src + noise) / a)^(beta - 1). With beta below 1,
// magnitudes above a are reduced and smaller ones raised: for a = 0.1, beta = 0.8 and no noise,
// 1.0 gives about 0.63 and 0.01 about 1.58.
void kernelApplyGradients(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int w = bandInt(band, "width");
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    int start = 0, end = 0;
    if (w <= 0 || !src || !dst || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float a = bandFloat(band, "alfa") * bandFloat(band, "avggrad");
    const float e = bandFloat(band, "beta") - 1.0f;
    const float noise = bandFloat(band, "noise");
    const bool multiply = band.value(QStringLiteral("newfattal")).toBool();
    forEachItem(start, end, worker, req, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            const float factor = std::pow((atLeastFloor(src[i]) + noise) / a, e);
            // When multiplying, dst must already hold valid factors, and repeating a band applies
            // its factor twice.
            dst[i] = multiply ? factor * dst[i] : factor;
        }
    });
}

// Scales the difference to the next pixel by the mean of the two pixels' factors; the 0.5 belongs
// to that mean. Values 2 and 6 with factors 0.5 and 1.0 give 4 * 0.5 * 1.5 = 3.
void kernelAttenuate(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int w = bandInt(band, "width"), h = bandInt(band, "height");
    const float* src = pointer<float>(band, "src");
    const float* fi = pointer<float>(band, "fi");
    float* dstx = pointer<float>(band, "dstx");
    float* dsty = pointer<float>(band, "dsty");
    int start = 0, end = 0;
    if (w <= 0 || !src || !fi || !dstx || !dsty || !itemBand(band, h, &start, &end))
        return;
    // The last line takes its difference towards the line before it; a single line has none and
    // gets no gradient.
    const int lastX = std::max(w - 2, 0), lastY = std::max(h - 2, 0);
    forEachItem(start, end, worker, req, [&](int y) {
        const int ny = y + 1 < h ? y + 1 : lastY;
        const qsizetype o = qsizetype(y) * w, on = qsizetype(ny) * w;
        for (int x = 0; x < w; ++x) {
            const int nx = x + 1 < w ? x + 1 : lastX;
            const float c = src[o + x], f = fi[o + x];
            dstx[o + x] = ((src[o + nx] - c) * 0.5f) * (fi[o + nx] + f);
            dsty[o + x] = ((src[on + x] - c) * 0.5f) * (fi[on + x] + f);
        }
    });
}

// Sums the backward differences of both fields. dst must be separate from them, because the left
// and upper values are read after their own pixels were handled. No height is read, so the band
// must keep its rows inside the planes.
void kernelDivergence(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int w = bandInt(band, "width");
    const float* srcx = pointer<float>(band, "srcx");
    const float* srcy = pointer<float>(band, "srcy");
    float* dst = pointer<float>(band, "dst");
    int start = 0, end = 0;
    if (w <= 0 || !srcx || !srcy || !dst || !itemBand(band, INT_MAX, &start, &end))
        return;
    forEachItem(start, end, worker, req, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const qsizetype i = o + x;
            float d = srcy[i] + srcx[i];
            if (x > 0)
                d -= srcx[i - 1];
            if (y > 0)
                d -= srcy[i - w];
            // In the first column and row the own value counts twice, as if the neighbour outside
            // held its negative: srcx 3 at x = 0, with srcy 5 below 4, gives 5 + 3 - 4 + 3 = 7.
            if (x == 0)
                d += srcx[i];
            if (y == 0)
                d += srcy[i];
            dst[i] = d;
        }
    });
}

// Scaling by gamma before the exponential raises the original luminance to the power gamma when
// src holds logarithms.
void kernelExponentiate(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int w = bandInt(band, "width");
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    int start = 0, end = 0;
    if (w <= 0 || !src || !dst || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float gamma = bandFloat(band, "gamma");
    forEachItem(start, end, worker, req, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        qsizetype i = o;
#if defined(__SSE2__)
        // Four at a time with SLEEF's SSE2 exponential when the rows are apart.
        if (!KernelRows::floatRowsOverlap(src + o, dst + o, w)) {
            const __m128 g = _mm_set1_ps(gamma);
            for (; i + 4 <= o + w; i += 4)
                _mm_storeu_ps(dst + i, Sleef_expf4_u10sse2(_mm_mul_ps(g, _mm_loadu_ps(src + i))));
        }
#endif
        // Finishes the up to three elements left by the vector loop, or the whole row if that loop
        // did not run. Grouping restarts at every row, so the split into bands does not change
        // which path an element takes.
        for (; i < o + w; ++i)
            dst[i] = std::exp(gamma * src[i]);
    });
}

// Recolours in place: each channel's ratio to the old luminance is raised to saturation and
// multiplied by the new one. Channel 0.4, gray 0.1, calc 0.5 and saturation 0.5 give 4^0.5 * 0.5 =
// 1. Saturation 0 makes all three channels equal calc. A second run would work on the already
// changed channels.
void kernelSaturation(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int w = bandInt(band, "width");
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    const float* gray = pointer<float>(band, "gray");
    const float* calc = pointer<float>(band, "calc");
    int start = 0, end = 0;
    if (w <= 0 || !red || !green || !blue || !gray || !calc || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float saturation = bandFloat(band, "saturation");
    forEachItem(start, end, worker, req, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            const float lin = atLeastFloor(gray[i]), lout = atLeastFloor(calc[i]);
            for (float* channel : {red, green, blue}) {
                float c = channel[i] / lin;
                // A negative base with a fractional exponent would make pow return NaN.
                if (c < 0.0f)
                    c = 0.0f;
                channel[i] = std::pow(c, saturation) * lout;
            }
        }
    });
}

} // namespace

void registerFattalKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"FattalLogluminance", kernelLogluminance},
        {"FattalGaussblur", kernelGaussblur},
        {"FattalGradients", kernelGradients},
        {"FattalApplyGradients", kernelApplyGradients},
        {"FattalAttenuate", kernelAttenuate},
        {"FattalDivergence", kernelDivergence},
        {"FattalExponentiate", kernelExponentiate},
        {"FattalSaturation", kernelSaturation},
    };
    // Inserting replaces an entry already stored under the same name.
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
