/*
 * Two water effects that work backwards: for each output pixel they compute a shifted source
 * position and sample the source there bilinearly. One takes its shifts from a shared noise
 * engine, the other from sums of sines and needs no engine. Both scale the shift by amount and
 * rate.
 */
#include "editor/kernels/SwimKernels.h"

#include "editor/kernels/FilterPerlinNoiseEngine.h"
#include "imageworker/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

#include <cmath>

using namespace KernelRows;

void kernelSwim(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // Without its noise tables there is nothing to displace by: the destination stays as it is.
    auto* engine = SampleCoords::pointer<FilterPerlinNoiseEngine>(band, "engine");
    int start = 0, end = 0;
    if (!engine || !rowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight, dw = rowWidth(req);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const int turbulence = band.value(QStringLiteral("turbulence")).toInt();
    const float rate = band.value(QStringLiteral("rate")).toFloat();
    const float t = float(turbulence) * rate;
    const float v = float(double(rate) * 2.0 * amount);
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        for (int x = 0; x < dw; ++x) {
            // Dividing by the source size ties the noise pattern to the picture rather than to
            // pixels.
            const float fx = float(x) / float(w), fy = float(y) / float(h);
            // The half-unit offset is on x here and on y below, so the two shifts come from
            // different places in the noise.
            const float a = engine->turbulence(fx + 0.5f, fy, t, 8.0f);
            const float b = engine->turbulence(fx, fy + 0.5f, t, 8.0f);
            // The shift is v * (a - 0.5). Amount 10 at rate 1 gives v = 20, so noise 0.5 leaves x
            // alone and 0.75 moves it by 5.
            const float sx = SampleCoords::safe(a * v + (x - v / 2));
            const float sy = SampleCoords::safe(b * v + (y - v / 2));
            out[x] = clampToAlpha(sampleBilinear(src, w, h, sx, sy, 3, 0));
        }
    });
}

void kernelUnderwater(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!rowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight, dw = rowWidth(req);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const float phase = band.value(QStringLiteral("turbulence")).toFloat() / 100.0f;
    const float rate = band.value(QStringLiteral("rate")).toFloat();
    const float a = float(amount) * rate;
    constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        for (int x = 0; x < dw; ++x) {
            // The angle gains six full turns across the width; half of y slants the waves.
            const float al = float(((y * 0.5 + x) * 6 / w + phase) * kTwoPi);
            const double s1 = std::sin(0.7 * al + 0.3) + std::sin(double(al)) + std::sin(0.8 * al + 1);
            const float be = float(((x * 0.5 + y) * 6 / h + phase) * kTwoPi);
            const double s2 = std::sin(0.7 * be + 0.3) + std::sin(double(be)) + std::sin(0.8 * be + 1);
            // Three sines sum to at most 3, so the shift stays within a / 5 vertically and a / 4
            // horizontally: 12 and 15 pixels for a = 60.
            const float sy = SampleCoords::safe(y + float(float(s1) * a / 15));
            const float sx = SampleCoords::safe(x + float(float(s2) * a / 12));
            out[x] = clampToAlpha(sampleBilinear(src, w, h, sx, sy, 3, 0));
        }
    });
}
