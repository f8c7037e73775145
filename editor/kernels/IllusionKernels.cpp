#include "editor/kernels/IllusionKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"

#include <QPointF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using KernelRows::alpha;
using KernelRows::argbLimited;
using KernelRows::blue;
using KernelRows::copyRows;
using KernelRows::forEachRow;
using KernelRows::green;
using KernelRows::red;
using KernelRows::sameSizeRowBand;
using KernelRows::truncByte;

constexpr double kTwoPi = 2.0 * M_PI;

// A draw in 0..32767 from the band thread's own sequence (glibc's rand() is one state shared by
// every thread); glibc's generator gives 31 bits, whose top fifteen are kept.
inline int threadDraw15()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const int v = qrand();
    QT_WARNING_POP
    if constexpr (RAND_MAX > 32767)
        return int((unsigned(v) >> 16) & 0x7fff);
    return v;
}

// An index truncated toward zero and kept inside 0..size-1.
inline int insideIndex(double v, int size)
{
    if (!(v >= 1.0))
        return 0;
    return v >= size ? size - 1 : int(v);
}

// Folds p around c into the wedge of width pi/3 next to the angle "turn"; the point returned is
// relative to the origin.
inline void kaleidoscopeFold(double& px, double& py, double cx, double cy, double turn)
{
    constexpr double wedge = M_PI / 3.0;
    const double vx = px - cx, vy = py - cy;
    const double rho = std::sqrt(vx * vx + vy * vy);
    if (rho == 0)
        return;
    double r = std::atan2(vy, vx) - turn;
    while (r < 0)
        r += kTwoPi;
    const int k = int(std::ceil(r / wedge)) - 1;
    double phi = r - k * wedge;
    if (k % 2 != 0 && k != -1)
        phi = wedge - phi;
    px = rho * std::cos(phi);
    py = rho * std::sin(phi);
}

// Positions so far out that a float cannot hold their pixel are brought back by whole mirror
// periods, which the edge-repeating mirror does not see.
inline float mirrorPosition(double v, int size)
{
    if (std::fabs(v) < 1e9)
        return float(v);
    return float(std::fmod(v, 2.0 * size));
}

} // namespace

void kernelIllusion(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int n = band.value(QStringLiteral("amount")).toInt();
    // No sectors have no middle to move towards: the picture stays as it is.
    if (n == 0) {
        copyRows(req, start, end, worker);
        return;
    }
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    const double cx = w * 0.5, cy = h * 0.5;
    const double diagonal = std::sqrt(double(w) * w + double(h) * h);
    const double half = diagonal / 2, shift = diagonal / 4;
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const double wy = (y - cy) / half;
        for (int x = 0; x < w; ++x) {
            const double ux = (x - cx) / half;
            const double c = std::sqrt(ux * ux + wy * wy);
            const double k = std::floor(std::atan2(wy, ux) * n / kTwoPi);
            const double middle = k * kTwoPi / n + M_PI / n;
            const int sy = insideIndex(y - std::sin(middle) * shift, h);
            const int sx = insideIndex(x - std::cos(middle) * shift, w);
            const quint32 p = in[x], s = src[qsizetype(sy) * w + sx];
            const int a = alpha(p);
            out[x] = argbLimited(a, truncByte(red(p) * (1 - c) + red(s) * c),
                                 truncByte(green(p) * (1 - c) + green(s) * c),
                                 truncByte(blue(p) * (1 - c) + blue(s) * c));
        }
    });
}

void kernelJitter(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    double radius = 0;
    const int given = band.value(QStringLiteral("radius")).toInt();
    if (given != 0)
        radius = given;
    else if (band.contains(QStringLiteral("radiusAmount")))
        radius = std::trunc(band.value(QStringLiteral("radiusAmount")).toInt() * 24.0 / 100.0 * std::min(w, h) / 720.0);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    const double span = 2.0 * radius;
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const int r1 = threadDraw15();
            const int r2 = threadDraw15();
            const double dx = std::trunc(span * (r1 / 32767.0 - 0.5));
            const double dy = std::trunc(span * (r2 / 32767.0 - 0.5));
            const int sx = int(std::clamp(x + dx, 0.0, double(w - 1)));
            const int sy = int(std::clamp(y + dy, 0.0, double(h - 1)));
            out[x] = src[qsizetype(sy) * w + sx];
        }
    });
}

void kernelKaleidoscope(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    const double midX = double(w * 0.5f), midY = double(h * 0.5f);
    const double scale = band.value(QStringLiteral("amount")).toInt() / 100.0 + 1.0;
    // Whole turns change no wedge (six wedges to a turn), so a huge angle costs no more than a small one.
    const double turn = std::fmod((band.value(QStringLiteral("angle")).toInt() + 0.01) * M_PI / 180.0, kTwoPi);
    const QPointF centre =
            band.value(QStringLiteral("pointparameters")).toMap().value(QStringLiteral("centerpos")).toPointF();
    // The vertical offset takes a quarter of the width too, as the pattern has always been placed.
    const double x0 = std::trunc(qBound(-1e9, centre.x() * w - w / 4, 1e9));
    const double y0 = std::trunc(qBound(-1e9, centre.y() * h - w / 4, 1e9));
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        for (int x = 0; x < w; ++x) {
            double px = x - midX, py = y - midY;
            kaleidoscopeFold(px, py, 0, 0, turn);
            px *= scale, py *= scale;
            kaleidoscopeFold(px, py, midX, midY, turn);
            px *= scale, py *= scale;
            kaleidoscopeFold(px, py, midX, midY, turn);
            out[x] = sampleBilinear(src, w, h, mirrorPosition(x0 + px, w), mirrorPosition(y0 + py, h), 3, 0);
        }
    });
}
