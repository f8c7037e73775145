/*
 * Applies three global tone-mapping methods to float planes, one band of rows per call, and
 * registers each step under a name. The Reinhard steps share the level plane: it is filled from
 * gray while a log sum is gathered, then scaled, then compressed, so each step must finish on all
 * bands before the next. The Mai steps replace values through a lookup table, and the Pattanaik
 * step rewrites the colour planes with the help of gray. A band with a missing plane or table, or
 * no width, is left untouched.
 */
#include "editor/kernels/GlobalTonemapKernels.h"

#include "editor/kernels/PlaneBands.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace {

using namespace PlaneBands;

// The Reinhard kernels run their band to the end; the caller checks the cancel state between
// them.

void kernelReinhardLogavg(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* gray = pointer<float>(band, "gray");
    float* level = pointer<float>(band, "level");
    const float* logbuf = pointer<float>(band, "logbuf");
    float* sum = pointer<float>(band, "sum");
    const int w = intValue(band, "width");
    int start = 0, end = 0;
    if (!gray || !level || !logbuf || !sum || w <= 0 || !items(band, &start, &end))
        return;
    // Summed locally so that the shared lock is taken once per band, not once per pixel.
    float bandSum = 0;
    forEach(start, end, worker, req, Cancel::RunsToEnd, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            level[i] = gray[i];
            bandSum += logbuf[code(gray[i])];
        }
    });
    // Adds to whatever the sum already holds, so the caller must set its starting value before the
    // first band runs.
    QMutexLocker lock(worker->sharedMutex());
    *sum += bandSum;
}

void kernelReinhardScalemid(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* level = pointer<float>(band, "level");
    const int w = intValue(band, "width");
    // One factor for the whole picture, multiplied in place; a second run over the same rows would
    // scale them again.
    const float s = floatValue(band, "key") * floatValue(band, "scalefactor");
    int start = 0, end = 0;
    if (!level || w <= 0 || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::RunsToEnd, [&](int y) {
        float* row = level + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] *= s;
    });
}

void kernelReinhardTonemap(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* level = pointer<float>(band, "level");
    const int w = intValue(band, "width");
    const float lmax = floatValue(band, "lmax");
    int start = 0, end = 0;
    if (!level || w <= 0 || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::RunsToEnd, [&](int y) {
        float* row = level + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float l = row[x];
            // The result reaches 1 where l squared equals lmax: l = 3 with lmax = 9 gives (1/3 +
            // 1) * 3 / 4 = 1. Brighter values go above 1 and are not cut here. lmax must not be 0.
            row[x] = (l / lmax + 1.0f) * l / (1.0f + l);
        }
    });
}

// Writes to a separate plane, so src remains available to later steps unless the caller passes the
// same plane twice.
void kernelMaiLogLuminance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const float* table = pointer<float>(band, "safelog");
    const int w = intValue(band, "width");
    int start = 0, end = 0;
    if (!src || !dst || !table || w <= 0 || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::Polls, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i)
            dst[i] = table[code(src[i])];
    });
}

// Works in place, so the original colours are gone afterwards and a second run would look up
// values that were already converted.
void kernelMaiTonemap(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* planes[3] = {pointer<float>(band, "red"), pointer<float>(band, "green"), pointer<float>(band, "blue")};
    const float* table = pointer<float>(band, "safelog");
    const int w = intValue(band, "width");
    int start = 0, end = 0;
    if (!planes[0] || !planes[1] || !planes[2] || !table || w <= 0 || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, Cancel::Polls, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (float* plane : planes)
            for (qsizetype i = o; i < o + w; ++i)
                plane[i] = table[code(plane[i])];
    });
}

// Rod and cone responses of the scene, matched to the display's response and inverted into a
// display luminance; the colour keeps its ratios to the luminance, raised to a local exponent.
void kernelPattanaikTonemap(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* planes[3] = {pointer<float>(band, "red"), pointer<float>(band, "green"), pointer<float>(band, "blue")};
    const float* gray = pointer<float>(band, "gray");
    const int w = intValue(band, "width");
    int start = 0, end = 0;
    if (!planes[0] || !planes[1] || !planes[2] || !gray || w <= 0 || !items(band, &start, &end))
        return;
    constexpr float n = 0.73f;
    const float brod = floatValue(band, "brod"), bcone = floatValue(band, "bcone");
    const float dispX = floatValue(band, "disp_x"), dispY = floatValue(band, "disp_y");
    const float dispZ = floatValue(band, "disp_z");
    const float sd = floatValue(band, "s_d"), dsbydw = floatValue(band, "dsbydw");
    // The half-saturation terms are raised to n once per band, since they are the same for every
    // pixel.
    const float sc = powf(floatValue(band, "sigma_cone"), n);
    const float sr = powf(floatValue(band, "sigma_rod"), n);
    const float k = sc * bcone * n;
    forEach(start, end, worker, req, Cancel::Polls, [&](int row) {
        const qsizetype o = qsizetype(row) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            const float lum = gray[i];
            const float y = powf(lum, n);
            // Each response saturates with luminance: at y = sr the rod part is exactly half of
            // brod.
            float wr = brod * y / (y + sr);
            float wc = bcone * y / (y + sc);
            const float total = wr + wc;
            // Turns the responses into weights that sum to 1. For a gray of 0 both stay 0, and the
            // division is skipped.
            if (total > 0.0f) {
                wr /= total;
                wc /= total;
            }
            // The slope of the cone response over log luminance, divided by s_d, becomes the
            // exponent on the colour ratios. With gray 0 and positive sigmas and s_d it is 0, so
            // powf gives 1 even for 0 / 0 and the zero weights make the pixel black.
            const float e = y * k / ((y + sc) * (y + sc)) / sd;
            float t = (total - dispX) * dispY + dispZ;
            // The negated tests also catch NaN, which lands on the upper limit. Staying below 1
            // keeps the next division finite, and staying at 0 or above keeps powf from a negative
            // base.
            if (!(t < 1.0f))
                t = 0.9999999f;
            else if (!(t > 0.0f))
                t = 0.0f;
            // Inverts the response curve: 1.369863 is 1 / 0.73, and t = 0.5 gives a ratio of 1,
            // hence exactly dsbydw.
            const float s = powf(t / (1.0f - t), 1.369863f) * dsbydw;
            // A channel equal to gray has ratio 1 and becomes s, because the weights sum to 1.
            for (float* plane : planes)
                plane[i] = (powf(plane[i] / lum, e) * wc + wr) * s;
        }
    });
}

} // namespace

// The kernels are local to this unit, so these names are the way to reach them; an entry already
// stored under one of them is replaced.
void registerGlobalTonemapKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"ReinhardLogavg", kernelReinhardLogavg},     {"ReinhardScalemid", kernelReinhardScalemid},
        {"ReinhardTonemap", kernelReinhardTonemap},   {"PattanaikTonemap", kernelPattanaikTonemap},
        {"MaiLogLuminance", kernelMaiLogLuminance},   {"MaiTonemap", kernelMaiTonemap},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
