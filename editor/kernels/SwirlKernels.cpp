#include "editor/kernels/SwirlKernels.h"

#include "imageworker/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

using namespace KernelRows;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Folds an index of any size into 0..n-1 as a mirrored repeat; inside n..2n-1 this is the
// single fold 2n - c - 1, so centres outside the image never read outside it.
int mirrorIndex(qint64 c, int n)
{
    const qint64 period = 2 * qint64(n);
    qint64 m = c % period;
    if (m < 0)
        m += period;
    return int(m < n ? m : period - 1 - m);
}

// sin and cos of one angle to within an ulp or two of the library's, far cheaper than its
// calls: the angle is reduced by quarter turns in three parts (exact for the angles a swirl
// reaches), then two short polynomials on -pi/4..pi/4. Huge or non-finite angles take the
// library road.
inline void sinCos(double t, double* sine, double* cosine)
{
    if (!(std::fabs(t) < 1.0e6)) {
        *sine = std::sin(t);
        *cosine = std::cos(t);
        return;
    }
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double kPiOver2Hi = 1.57079632673412561417e+00;
    constexpr double kPiOver2Mid = 6.07710050630396597660e-11;
    constexpr double kPiOver2Lo = 2.02226624879595063154e-21;
    const double q = std::nearbyint(t * kTwoOverPi);
    const double r = ((t - q * kPiOver2Hi) - q * kPiOver2Mid) - q * kPiOver2Lo;
    const double z = r * r;
    const double s = r + r * z *
        (-1.66666666666666324348e-01 +
         z * (8.33333333332248946124e-03 +
              z * (-1.98412698298579493134e-04 +
                   z * (2.75573137070700676789e-06 + z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    const double c = w + (((1.0 - w) - hz) +
                          z * z *
                              (4.16666666666666019037e-02 +
                               z * (-1.38888888888741095749e-03 +
                                    z * (2.48015872894767294178e-05 +
                                         z * (-2.75573143513906633035e-07 +
                                              z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))))));
    switch (int(qint64(q) & 3)) {
    case 0: *sine = s; *cosine = c; break;
    case 1: *sine = c; *cosine = -s; break;
    case 2: *sine = -s; *cosine = -c; break;
    default: *sine = -c; *cosine = s; break;
    }
}

} // namespace

void kernelSwirl(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!rowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight, dw = rowWidth(req);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    int cx = 0, cy = 0;
    SampleCoords::centre(band, w, h, &cx, &cy);
    // Below 4 pixels the radius would be 0; one pixel keeps the twist finite there.
    const int radius = std::max(std::min(h / 4, w / 4), 1);
    double a = band.value(QStringLiteral("amount")).toDouble();
    if (band.value(QStringLiteral("reverse")).toBool())
        a = -a;
    // Tiles of 32 rows by 64 columns: a tile's positions lie close together in the source, so
    // its taps stay in the cache. Each tile row's positions come first, then one sampling pass
    // over them (wider registers where the processor has them; sampleBicubic's values).
    constexpr int kTileRows = 32, kTileColumns = 64;
    float xs[kTileColumns], ys[kTileColumns];
    quint32 samples[kTileColumns];
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    const auto tileRow = [&](int y0, int y1) {
        for (int x0 = 0; x0 < dw; x0 += kTileColumns) {
            const int n = std::min(dw - x0, kTileColumns);
            for (int y = y0; y < y1; ++y) {
                for (int i = 0; i < n; ++i) {
                    const double dx = x0 + i - cx, dy = y - cy;
                    const double d = std::sqrt(dx * dx + dy * dy);
                    // Turning (dx, dy) by the twist angle is the same point as the angle
                    // sum on the circle of radius d, without an atan2 per pixel.
                    double sine, cosine;
                    sinCos(a * kPi / 180 * d / radius, &sine, &cosine);
                    xs[i] = SampleCoords::safe(dx * cosine - dy * sine + cx);
                    ys[i] = SampleCoords::safe(dx * sine + dy * cosine + cy);
                }
                sampleBicubicPoints(src, w, h, xs, ys, n, 3, 0, samples);
                quint32* out = dst + qsizetype(y) * req->dstWidth + x0;
                for (int i = 0; i < n; ++i)
                    out[i] = clampToAlpha(samples[i]);
            }
        }
    };
    // With more than one band at work the bands take tile rows from all their rows until none
    // are left, so a band held up on a busy machine does not hold up the rest.
    int first = start, last = end;
    if (sharedRowSpan(req, start, end, std::min(h, req->dstHeight), &first, &last)) {
        takeRowRuns(
                last, end - start, worker, [&] { return first + req->rowsTaken.take(kTileRows); }, tileRow,
                kTileRows);
        return;
    }
    for (int y0 = start; y0 < end; y0 += kTileRows) {
        const int y1 = std::min(end, y0 + kTileRows);
        tileRow(y0, y1);
        worker->stepProgress(y1 - y0);
    }
}

void kernelWave(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!rowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight, dw = rowWidth(req);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    int cx = 0, cy = 0;
    SampleCoords::centre(band, w, h, &cx, &cy);
    const double wavelength = band.value(QStringLiteral("wavelength")).toDouble();
    double amp = 0;
    const double given = band.value(QStringLiteral("amplitude")).toDouble();
    if (band.contains(QStringLiteral("amplitude")) && given != 0)
        amp = given;
    else if (band.contains(QStringLiteral("amplitudeAmount")))
        amp = band.value(QStringLiteral("amplitudeAmount")).toDouble() * std::min(w, h) / 3264.0;
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        for (int x = 0; x < dw; ++x) {
            const double dx = x - cx, dy = y - cy;
            double sx = cx, sy = y;
            if (dx != 0 || dy != 0) {
                const double d = std::sqrt(dx * dx + dy * dy);
                const double m = std::cos(d / h * wavelength) * amp;
                sx = x + dx / d * m;
                sy = y + dy / d * m;
            }
            out[x] = clampToAlpha(
                sampleBicubic(src, w, h, SampleCoords::safe(sx), SampleCoords::safe(sy), 3, 0));
        }
    });
}

void kernelZoomBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!rowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight, dw = rowWidth(req);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    int cx = 0, cy = 0;
    SampleCoords::centre(band, w, h, &cx, &cy);
    const qint64 k = std::max(band.value(QStringLiteral("amount")).toInt() / 2, 1);
    // 64-bit fixed point: equal to the 32-bit walk for centres inside the image, and no
    // overflow for centres far outside it.
    const qint64 cx8 = qint64(cx) * 256, cy8 = qint64(cy) * 256;
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        for (int x = 0; x < dw; ++x) {
            qint64 px = qint64(x) * 256, py = qint64(y) * 256;
            const qint64 stepX = ((cx8 - px) * k) >> 13, stepY = ((cy8 - py) * k) >> 13;
            qint64 sA = 0, sR = 0, sG = 0, sB = 0;
            for (int i = 0; i < 32; ++i) {
                const int c = mirrorIndex(std::llabs(px >> 8), w);
                const int r = mirrorIndex(std::llabs(py >> 8), h);
                const quint32 p = src[qsizetype(r) * w + c];
                const qint64 pa = alpha(p);
                sA += pa;
                sR += red(p) * pa;
                sG += green(p) * pa;
                sB += blue(p) * pa;
                px += stepX;
                py += stepY;
            }
            const int oa = int(sA >> 5);
            out[x] = argbLimited(oa, int(sR >> 13), int(sG >> 13), int(sB >> 13));
        }
    });
}
