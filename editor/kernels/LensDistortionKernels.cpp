#include "editor/kernels/LensDistortionKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// atan(k) / k, the profile's factor on the distance from the centre.
inline double profile(double k)
{
    return k == 0.0 ? 1.0 : std::atan(k) / k;
}

// r / R; a frame too small to have a radius has every pixel at its centre.
inline double relative(double r, double radius)
{
    return radius > 0.0 ? r / radius : 0.0;
}

// Written so that a NaN position counts as outside.
inline bool inside(double x, double y, int width, int height)
{
    return x >= 0.0 && x <= double(width - 1) && y >= 0.0 && y <= double(height - 1);
}

} // namespace

void lensFitScale(int width, int height, double* scaleX, double* scaleY, double s, bool fitCorners)
{
    const int cx = width / 2, cy = height / 2;
    const double radius = std::sqrt(double(cx) * cx + double(cy) * cy);
    auto g = [&](double r) {
        const double k = s > 0 ? (1.0 - relative(r, radius)) * s * 0.5 + 1.0 : relative(r, radius) * s;
        return profile(k);
    };
    if ((fitCorners && s > 0) || (!fitCorners && s < 0)) {
        const double gc = g(radius);
        *scaleX = width / (width - 2.0 * (cx - gc * cx));
        *scaleY = height / (height - 2.0 * (cy - gc * cy));
    } else {
        const double gx = g(cx), gy = g(cy);
        *scaleX = width / (width - 2.0 * (cx - gx * cx - 1.0));
        *scaleY = height / (height - 2.0 * (cy - gy * cy - 1.0));
    }
}

void kernelColorAberration(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int blueYellow = band.value(QStringLiteral("blueyellow")).toInt();
    const int redCyan = band.value(QStringLiteral("redcyan")).toInt();
    if (blueYellow == 0 && redCyan == 0)
        return;
    const double a = blueYellow != 0 ? -blueYellow / 400.0 : redCyan / 400.0;
    const bool greenMoves = blueYellow == 0;
    int start = 0, end = 0;
    if (!KernelRows::rowBand(req, band, &start, &end) || req->srcWidth <= 0)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const int columns = KernelRows::rowWidth(req);
    double scaleX = 1, scaleY = 1;
    lensFitScale(w, h, &scaleX, &scaleY, a < 0 ? a + 1 : a, true);
    const int cx = w / 2, cy = h / 2;
    const double radius = std::sqrt(double(cx) * cx + double(cy) * cy);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const int dy = y - cy;
        for (int x = 0; x < columns; ++x) {
            const quint32 p = in[x];
            const int dx = x - cx;
            const double r = std::sqrt(double(dy) * dy + double(dx) * dx);
            if (r > radius) {
                out[x] = p;
                continue;
            }
            const double g = profile((1.0 - relative(r, radius)) * a * 0.5 + 1.0);
            const double sx = g * dx * scaleX + cx, sy = g * dy * scaleY + cy;
            if (!inside(sx, sy, w, h)) {
                out[x] = p;
                continue;
            }
            const quint32 q = sampleBicubic(src, w, h, float(sx), float(sy), 0, 0);
            out[x] = KernelRows::argbLimited(KernelRows::alpha(p), KernelRows::red(p),
                                             greenMoves ? KernelRows::green(q) : KernelRows::green(p),
                                             KernelRows::blue(q));
        }
    });
}

void kernelDistortion(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!KernelRows::rowBand(req, band, &start, &end) || req->srcWidth <= 0)
        return;
    double m = band.value(QStringLiteral("multiply")).toDouble();
    if (m == 0)
        m = 1;
    const double b = double(float(band.value(QStringLiteral("amount")).toInt()) / 100.0f) * m * 4;
    const bool crop = band.value(QStringLiteral("crop")).toBool();
    const int w = req->srcWidth, h = req->srcHeight;
    const int columns = KernelRows::rowWidth(req);
    if (b == 0) {
        // No strength is no lens: the picture stays as it is.
        KernelRows::forEachRow(req, start, end, worker,
                               [&](int, const quint32* in, quint32* out) { std::copy_n(in, columns, out); });
        return;
    }
    double scaleX = 1, scaleY = 1;
    lensFitScale(w, h, &scaleX, &scaleY, b, crop);
    const double cx = w * 0.5, cy = h * 0.5;
    const double radius = std::sqrt(cy * cy + cx * cx);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    // The profile depends on dx * dx only, and column w - x has dx negated exactly (cx is w / 2),
    // so each row computes it for the columns from the centre to w and the left half reads it
    // mirrored: half the arctangents, the same bits.
    const int half = (w + 1) / 2;
    std::vector<double> factor(size_t(w) + 1);
    const size_t n = size_t(columns);
    std::vector<float> xs(n), ys(n);
    std::vector<int> at(n);
    std::vector<quint32> samples(n);
    const double noFactor = std::numeric_limits<double>::quiet_NaN();
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        const double dy = y - cy;
        for (int x = half; x <= w; ++x) {
            const double dx = x - cx;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Outside the circle the pixel stays unwritten: a NaN position is never inside.
            if (r > radius) {
                factor[size_t(x)] = noFactor;
                continue;
            }
            const double k = b < 0 ? relative(r, radius) * b : (1.0 - relative(r, radius)) * b * 0.5 + 1.0;
            factor[size_t(x)] = profile(k);
        }
        // The points inside the picture, sampled in one pass.
        int count = 0;
        for (int x = 0; x < columns; ++x) {
            const double g = factor[size_t(x >= half ? x : w - x)];
            const double dx = x - cx;
            const double sx = g * dx * scaleX + cx, sy = g * dy * scaleY + cy;
            if (!inside(sx, sy, w, h))
                continue;
            xs[size_t(count)] = float(sx);
            ys[size_t(count)] = float(sy);
            at[size_t(count)] = x;
            ++count;
        }
        sampleBicubicPoints(src, w, h, xs.data(), ys.data(), count, 0, 0, samples.data());
        for (int i = 0; i < count; ++i)
            out[at[size_t(i)]] = KernelRows::clampToAlpha(samples[size_t(i)]);
    });
}
