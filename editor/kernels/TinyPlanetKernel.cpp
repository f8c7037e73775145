/*
 * Wraps an image around the middle of the destination by inverse mapping: every destination pixel
 * is turned into an angle and a radius, which select the source column and row to sample. Angle,
 * twist, flip and mirror shape that mapping, and zoom sets how fast the radius grows. Rows are
 * addressed by width alone, so both images must be packed without padding.
 */
#include "editor/kernels/TinyPlanetKernel.h"

#include "imageworker/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

#include <cmath>

using namespace KernelRows;

void kernelTinyPlanet(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (!req->srcBits || !req->dstBits || req->srcWidth <= 0 || req->srcHeight <= 0 || req->dstWidth <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    if (start >= end)
        return;
    constexpr double kPi = 3.14159265358979323846;
    const int ws = req->srcWidth, hs = req->srcHeight, wd = req->dstWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const double zoom = band.value(QStringLiteral("zoom")).toDouble();
    const int angle = band.value(QStringLiteral("angle")).toInt();
    const int twist = band.value(QStringLiteral("twist")).toInt();
    const bool flip = band.value(QStringLiteral("flip")).toBool();
    const bool mirror = band.value(QStringLiteral("mirror")).toBool();
    const int c = hs / 2;
    // The twist in radians is spread over the source height, so it grows with the sampled row.
    const double tau = twist * kPi / 180.0 / hs;
    const double a = mirror ? std::min(2 * ws, hs) : std::min(ws, hs);
    const double k = mirror ? 2.0 : 1.5;
    double phi = 0;
    if (mirror)
        phi = (flip ? angle : -angle) * kPi / 180.0;
    else
        phi = ((flip ? 90.0 - angle : angle + 90.0) - double(wd - ws) / ws * 180.0) * kPi / 180.0;
    const double sweep = mirror ? 2.0 * ws : ws;
    const int mode = mirror ? 3 : 1;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        quint32* out = dst + qsizetype(y) * wd;
        const double Y = flip ? hs - c - 1 - y : y - c;
        for (int i = 0; i < wd; ++i) {
            const double X = mirror ? (ws - ws / 2 - 1) - i : i - wd / 2;
            // A zoom of 0 sends every radius to the rim instead of dividing by zero.
            double r = zoom != 0 ? std::sqrt(X * X + Y * Y) / (2 * zoom) : 0;
            if (zoom == 0 && (X != 0 || Y != 0))
                r = INFINITY;
            // Compresses 0..infinity into 0..a: with a = 1000, k = 1.5 and r = 500 this gives
            // about 528.
            if (r > 0)
                r = a * (1 - std::exp(-k * r / a));
            // Without flip the centre samples row a and the rim row 0.
            if (!flip)
                r = a - r;
            // Adding four full turns keeps fmod's argument positive for moderate angles and
            // twists, so theta lands in 0..2 pi.
            const double theta = std::fmod(std::atan2(Y, X) + 8 * kPi - phi - r * tau, 2 * kPi);
            const float sx = SampleCoords::safe(theta / (2 * kPi) * sweep);
            const float sy = SampleCoords::safe(r);
            out[i] = clampToAlpha(sampleBilinear(src, ws, hs, sx, sy, mode, 0));
        }
        worker->stepProgress(1);
    }
}
