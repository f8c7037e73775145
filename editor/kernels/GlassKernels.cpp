#include "editor/kernels/GlassKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using KernelRows::clampToAlpha;
using KernelRows::forEachRow;
using KernelRows::sameSizeRowBand;

// Hash noise of one lattice index; unsigned so the 32-bit wrap-around is defined.
inline float rawNoise(quint32 n)
{
    const quint32 k = n ^ (n << 13);
    const quint32 q = (k * (k * k * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    return float(1.0 - double(q) / 1073741824.0);
}

// A float truncated toward zero into an int; values beyond the int range (and NaN) are held inside
// it instead of overflowing the conversion.
inline int truncInt(float v)
{
    if (!(v == v))
        return 0;
    return v >= 2147483520.0f ? 2147483520 : v <= -2147483520.0f ? -2147483520 : int(v);
}

// x + d limited to 0..n-1 without overflowing, whatever d is; an undefined d moves nothing.
inline int clampIndex(int x, float d, int n)
{
    const double v = double(x) + double(d);
    if (v != v)
        return x;
    if (!(v > 0.0))
        return 0;
    return v >= double(n - 1) ? n - 1 : int(v);
}

// Keeps blendPixel's opacity product inside an int; opacities this large blend fully anyway.
inline int blendOpacity(int opacity)
{
    return std::clamp(opacity, -1, 1 << 22);
}

// The centre of the tile holding coordinate v, with tiles of `size` centred on its multiples; a
// tile starts size / 2 + size % 2 before its centre. Sizes below 2 give one half tile from 0.
inline qint64 tileCentre(int v, int size)
{
    if (size < 2)
        return 0;
    const qint64 before = size / 2 + size % 2;
    return (v + before) / size * size;
}

struct BallParams {
    int cx, cy, size, opacity;
};

BallParams ballParams(const QVariantMap& band)
{
    return {band.value(QStringLiteral("center_x")).toInt(), band.value(QStringLiteral("center_y")).toInt(),
            band.value(QStringLiteral("size")).toInt(), blendOpacity(band.value(QStringLiteral("opacity")).toInt())};
}

// Runs level(distance) over the pixels of the ball's square and copies all others; level answers
// -1 to copy a pixel and -2 to leave it unwritten. The ratio divides by the size, so a size below
// 1 has no ball at all.
template <class Level, class Top>
void ballRows(FilterThreadWorkerReq* req, int start, int end, const BallParams& b, FilterThreadWorker* worker,
              Level&& level, Top&& top)
{
    const int w = req->srcWidth;
    const qint64 left = qint64(b.cx) - b.size, right = qint64(b.cx) + b.size;
    const qint64 topRow = qint64(b.cy) - b.size, bottomRow = qint64(b.cy) + b.size;
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        if (b.size < 1 || y < topRow || y > bottomRow) {
            std::copy_n(in, w, out);
            return;
        }
        const double dy = double(b.cy) - y;
        for (int x = 0; x < w; ++x) {
            if (x < left || x > right) {
                out[x] = in[x];
                continue;
            }
            const double dx = double(b.cx) - x;
            const int v = level(std::sqrt(dx * dx + dy * dy) / b.size);
            if (v == -1)
                out[x] = in[x];
            else if (v >= 0)
                out[x] = clampToAlpha(ColorUtil::blendPixel(in[x], top(v), ColorUtil::Screen, b.opacity));
        }
    });
}

} // namespace

float smoothLatticeNoise(int x, int y)
{
    const quint32 n = quint32(x) + 57u * quint32(y);
    const float sides = (rawNoise(n - 1) + rawNoise(n + 1) + rawNoise(n - 57) + rawNoise(n + 57)) * 0.125f;
    const float corners = (rawNoise(n - 56) + rawNoise(n - 58) + rawNoise(n + 56) + rawNoise(n + 58)) * 0.0625f;
    return sides + corners + rawNoise(n) * 0.25f;
}

void kernelGlass(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const float r = band.value(QStringLiteral("radius")).toFloat();
    const float c = band.value(QStringLiteral("factor")).toFloat();
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    // Without a positive cell size there is no lattice to displace by: the picture stays.
    const bool lattice = c > 0.0f && std::isfinite(c);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        if (!lattice) {
            std::copy_n(in, w, out);
            return;
        }
        const float ty = float(y) / c;
        const int y0 = truncInt(ty), y1 = truncInt(ty + 1.0f);
        for (int x = 0; x < w; ++x) {
            const float tx = float(x) / c;
            const int x0 = truncInt(tx), x1 = truncInt(tx + 1.0f);
            float C = smoothLatticeNoise(x0, y0);
            float A = smoothLatticeNoise(x1, y0);
            float B = smoothLatticeNoise(x0, y1);
            if (c > 2.0f) {
                // A finer second octave keeps large cells from looking blocky.
                const int x2 = truncInt((float(x) - tx) / c), y2 = truncInt((float(y) - ty) / c);
                C += smoothLatticeNoise(x2, y2);
                A += smoothLatticeNoise(x2 + 1, y2);
                B += smoothLatticeNoise(x2, y2 + 1);
            }
            const float dx = std::floor((A - C) * r + 0.5f), dy = std::floor((B - C) * r + 0.5f);
            out[x] = src[qsizetype(clampIndex(y, dy, h)) * w + clampIndex(x, dx, w)];
        }
    });
}

void kernelGlassTile(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const int mode = band.value(QStringLiteral("mode")).toInt();
    int tw = band.value(QStringLiteral("width")).toInt();
    int th = band.value(QStringLiteral("height")).toInt();
    if (tw == 0 && band.contains(QStringLiteral("widthAmount"))) {
        // amount x 4 x shorter side / 960 in whole numbers: a scale divided out first would
        // leave some tiles a pixel short. Bounded before the conversion: a macro's amount times
        // a large picture can pass the int range, and a tile past 2^30 already covers any picture.
        const qint64 shorter = 4 * qint64(std::min(w, h));
        const auto side = [&](const char* key) {
            const qint64 amount = band.value(QLatin1String(key)).toInt();
            return int(std::clamp<qint64>(amount * shorter / 960, 2, qint64(1) << 30));
        };
        tw = side("widthAmount");
        th = side("heightAmount");
    }
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    // Each row finds its tile from its own coordinate, so every band sees the same tiling.
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        int sy = y;
        if (mode != 1) {
            qint64 v = std::llabs(2 * qint64(y) - tileCentre(y, th));
            if (v >= h)
                v = 2 * qint64(h) - v - 1;
            sy = int(std::clamp<qint64>(v, 0, h - 1));
        }
        const quint32* line = src + qsizetype(sy) * w;
        if (mode == 2) {
            std::copy_n(line, w, out);
            return;
        }
        for (int x = 0; x < w; ++x) {
            const qint64 sx = 2 * qint64(x) - tileCentre(x, tw);
            out[x] = line[sx >= w ? x : sx < 0 ? 0 : int(sx)];
        }
    });
}

void kernelGlowBall(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    ballRows(
            req, start, end, ballParams(band), worker,
            [](double d) { return d >= 1.0 || !(d == d) ? -1 : int((1.0 - d) * (1.0 - d) * 255.0); },
            [](int v) { return 0xff000000u | quint32(v) * 0x010101u; });
}

void kernelHalos(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int type = band.value(QStringLiteral("type")).toInt();
    // The ring's centre and half width, as the single-precision values they were chosen in.
    const double ringRadius = double(0.9f), ringWidth = double(0.1f);
    ballRows(
            req, start, end, ballParams(band), worker,
            [&](double r) {
                if (r > 1.0 || !(r == r))
                    return -1;
                switch (type) {
                case 0:
                    return int(r * 255.0);
                case 1: {
                    const double r2 = r * r, r4 = r2 * r2;
                    return int(r4 * r4 * r4 * 255.0);
                }
                case 2: {
                    const double e = std::max(0.0, 1.0 - std::fabs(r - ringRadius) / ringWidth);
                    const double e2 = e * e;
                    return int(e2 * e2 * 255.0);
                }
                default:
                    return -2;
                }
            },
            [](int v) { return quint32(v) * 0x01010101u; });
}
