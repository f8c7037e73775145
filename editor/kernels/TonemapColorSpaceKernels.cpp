/*
 * Converts float colour planes between linear RGB and XYZ and compresses channels with a
 * photoreceptor response, one band at a time. The two conversions share convert() and differ in
 * their matrix and cancel mode. The response kernel rewrites its planes in place and merges the
 * range of its results into totals shared by all bands, under the worker's mutex. The register
 * function enters the three kernels in a table under the names by which they are looked up.
 */
#include "editor/kernels/TonemapColorSpaceKernels.h"

#include "editor/kernels/PlaneBands.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>
#include <limits>

namespace {

using namespace PlaneBands;

struct Planes3 {
    const float* in[3];
    float* out[3];
};

// Collects three input and three output planes; a single missing one fails the whole set, and p
// may then be only partly filled.
bool threePlanes(const QVariantMap& band, Planes3* p)
{
    const char* in[3] = {"in1", "in2", "in3"};
    const char* out[3] = {"out1", "out2", "out3"};
    for (int k = 0; k < 3; ++k) {
        p->in[k] = pointer<float>(band, in[k]);
        p->out[k] = pointer<float>(band, out[k]);
        if (!p->in[k] || !p->out[k])
            return false;
    }
    return true;
}

// The outputs may be the inputs: each element is read whole before it is written.
void convert(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, const float (&m)[9],
             Cancel cancel)
{
    Planes3 p;
    const int w = intValue(band, "width");
    int start = 0, end = 0;
    if (!threePlanes(band, &p) || w <= 0 || !items(band, &start, &end))
        return;
    forEach(start, end, worker, req, cancel, [&](int y) {
        // Planes are packed, w floats to a row, so the row offset is widened before multiplying to
        // hold for large images.
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            // All three inputs are copied first, because writing out[0] may overwrite in[0].
            const float a = p.in[0][i], b = p.in[1][i], c = p.in[2][i];
            p.out[0][i] = m[0] * a + m[1] * b + m[2] * c;
            p.out[1][i] = m[3] * a + m[4] * b + m[5] * c;
            p.out[2][i] = m[6] * a + m[7] * b + m[8] * c;
        }
    });
}

// sRGB primaries, D65 white.
constexpr float kRgbToXyz[9] = {0.4124564f, 0.3575761f, 0.1804375f, 0.2126729f, 0.7151522f,
                                0.0721750f, 0.0193339f, 0.1191920f, 0.9503041f};
// The inverse of the matrix above: RGB (1, 1, 1) maps to about (0.9505, 1, 1.0888) and back to (1,
// 1, 1). Nothing is limited, so XYZ colours outside the RGB gamut come out negative or above 1.
constexpr float kXyzToRgb[9] = {3.2404542f,  -1.5371385f, -0.4985314f, -0.9692660f, 1.8760108f,
                                0.0415560f, 0.0556434f,  -0.2040259f, 1.0572252f};

void kernelTonemapRGB2XYZ(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    convert(req, band, worker, kRgbToXyz, Cancel::RunsToEnd);
}

void kernelTonemapXYZ2RGB(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    convert(req, band, worker, kXyzToRgb, Cancel::Polls);
}

// The photoreceptor response v / (v + (Ia f)^m), with the adaptation level Ia mixing the
// channel's own value and the luminance, locally and globally, by chadapt and liadapt.
void kernelTonemapTransformCh(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // The planes are read and overwritten, so running the same band twice would apply the response
    // twice. avg must hold three floats, one for each channel.
    float* planes[3] = {pointer<float>(band, "red"), pointer<float>(band, "green"), pointer<float>(band, "blue")};
    const float* gray = pointer<float>(band, "gray");
    const float* avg = pointer<float>(band, "avg");
    float* minSample = pointer<float>(band, "minSample");
    float* maxSample = pointer<float>(band, "maxSample");
    int start = 0, end = 0;
    if (!planes[0] || !planes[1] || !planes[2] || !gray || !avg || !minSample || !maxSample ||
        !items(band, &start, &end))
        return;
    const float c = floatValue(band, "chadapt");
    const float l = floatValue(band, "liadapt");
    const float f = floatValue(band, "brightness");
    const float m = floatValue(band, "contrast");
    const float propAvg = floatValue(band, "prop_avg");
    // Only the new values make the range: anything else would move it with the band split, and
    // with it the whole normalised picture.
    float lo = std::numeric_limits<float>::infinity();
    // Infinities of opposite sign let the first real value replace both, and a band that adds no
    // value leaves the shared range alone.
    float hi = -std::numeric_limits<float>::infinity();
    // Items are single samples here, not rows, so no width is needed.
    forEach(start, end, worker, req, Cancel::RunsToEnd, [&](int n) {
        const float lum = gray[n];
        for (int k = 0; k < 3; ++k) {
            float& v = planes[k][n];
            // Black samples, and all samples where the luminance is 0, keep their value but still
            // count towards the range.
            if (lum != 0.0f && v != 0.0f) {
                const float global = c * avg[k] + (1.0f - c) * propAvg;
                const float local = c * v + (1.0f - c) * lum;
                const float ia = global * (1.0f - l) + local * l;
                // With chadapt 0, liadapt 1, brightness 1 and contrast 1, a value of 0.5 at
                // luminance 0.5 becomes 0.5 / (0.5 + 0.5) = 0.5.
                v = v / (v + powf(ia * f, m));
            }
            lo = fminf(lo, v);
            hi = fmaxf(hi, v);
        }
    });
    // The lock is taken once per band, after the loop. The totals are folded into their existing
    // contents, so the caller must initialise them before the first band starts.
    QMutexLocker lock(worker->sharedMutex());
    *minSample = fminf(*minSample, lo);
    *maxSample = fmaxf(*maxSample, hi);
}

} // namespace

void registerTonemapColorSpaceKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"TonemapTransformCh", kernelTonemapTransformCh},
        {"TonemapRGB2XYZ", kernelTonemapRGB2XYZ},
        {"TonemapXYZ2RGB", kernelTonemapXYZ2RGB},
    };
    // QHash::insert replaces an entry of the same name, so a name reused elsewhere would silently
    // displace a kernel.
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
