#include "editor/kernels/RotateKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/ImageSamplers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool destinationBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    return *start < *end && req->srcBits && req->dstBits && req->srcWidth > 0 && req->srcHeight > 0 &&
           req->dstWidth > 0;
}

// Source over the destination's background; colours end limited to the resulting alpha.
inline quint32 over(quint32 s, quint32 d)
{
    const quint32 as = s >> 24;
    if (as == 255)
        return s;
    const quint32 k = 255 - as;
    const quint32 a = std::min<quint32>(as + (d >> 24) * k / 255, 255);
    const quint32 r = std::min(((s >> 16) & 0xff) + ((d >> 16) & 0xff) * k / 255, a);
    const quint32 g = std::min(((s >> 8) & 0xff) + ((d >> 8) & 0xff) * k / 255, a);
    const quint32 b = std::min((s & 0xff) + (d & 0xff) * k / 255, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The interior case of sampleBilinear.
inline quint32 bilinearInside(const quint32* pixels, int width, float x, float y)
{
    const int x0 = int(x);
    const int y0 = int(y);
    return sampleBilinearFixed(pixels + qsizetype(y0) * width + x0, width, int((x - float(x0)) * 256),
                               int((y - float(y0)) * 256));
}

// Destination rows turned in blocks, so each source row is read in runs of this many pixels.
constexpr int kTurnBlock = 32;
// Destination tiles of the free rotation.
constexpr int kTileRows = 32;
constexpr int kTileColumns = 128;
// How many destination rows ahead the free rotation fetches its source lines.
constexpr float kPrefetchRows = 6.0f;

} // namespace

void kernelRotate90x(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!destinationBand(req, band, &start, &end))
        return;
    const int angle = band.value(QStringLiteral("angle")).toInt();
    const int sw = req->srcWidth, sh = req->srcHeight, dw = req->dstWidth, dh = req->dstHeight;
    const bool quarter = angle == 90 || angle == 270;
    const int f = quarter ? (sw - dh) / 2 : (sw - dw) / 2;
    const int r = quarter ? (sh - dw) / 2 : (sh - dh) / 2;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);

    if (!quarter) {
        const bool half = angle == 180;
        for (int y = start; y < end; ++y) {
            const int row = half ? sh - r - 1 - y : r + y;
            quint32* out = dst + qsizetype(y) * dw;
            const quint32* in = row >= 0 && row < sh ? src + qsizetype(row) * sw : nullptr;
            for (int x = 0; x < dw; ++x) {
                const int col = half ? sw - f - 1 - x : f + x;
                out[x] = over(in && col >= 0 && col < sw ? in[col] : 0u, out[x]);
            }
            worker->stepProgress(1);
        }
        return;
    }

    // A destination row walks down (90) or up (270) a source column: blocks of destination rows
    // read short runs of each source row instead.
    const bool clockwise = angle == 90;
    auto sourceRow = [&](int x) { return clockwise ? sh - r - 1 - x : r + x; };
    auto sourceColumn = [&](int y) { return clockwise ? f + y : sw - f - 1 - y; };
    auto turnColumn = [&](int x, int y0, int y1) {
        const int row = sourceRow(x);
        const quint32* in = row >= 0 && row < sh ? src + qsizetype(row) * sw : nullptr;
        quint32* out = dst + qsizetype(y0) * dw + x;
        for (int y = y0; y < y1; ++y, out += dw) {
            const int col = sourceColumn(y);
            *out = over(in && col >= 0 && col < sw ? in[col] : 0u, *out);
        }
    };
    for (int y0 = start; y0 < end; y0 += kTurnBlock) {
        const int y1 = std::min(y0 + kTurnBlock, end);
        int x = 0;
#if defined(__SSE2__)
        // Blocks of 4 x 4 pixels turned in registers where the source covers them whole.
        const int yq = y0 + (y1 - y0) / 4 * 4;
        for (; x + 4 <= dw; x += 4) {
            for (int y = y0; y < yq; y += 4) {
                const int firstRow = sourceRow(x), lastRow = sourceRow(x + 3);
                const int firstCol = clockwise ? sourceColumn(y) : sourceColumn(y + 3);
                if (std::min(firstRow, lastRow) < 0 || std::max(firstRow, lastRow) >= sh || firstCol < 0 ||
                    firstCol + 3 >= sw) {
                    for (int i = 0; i < 4; ++i)
                        turnColumn(x + i, y, y + 4);
                    continue;
                }
                // v[i] holds destination column x + i for rows y .. y + 3.
                __m128i v[4];
                for (int i = 0; i < 4; ++i) {
                    v[i] = _mm_loadu_si128(
                        reinterpret_cast<const __m128i*>(src + qsizetype(sourceRow(x + i)) * sw + firstCol));
                    if (!clockwise)
                        v[i] = _mm_shuffle_epi32(v[i], 0x1b);
                }
                const __m128i t0 = _mm_unpacklo_epi32(v[0], v[1]), t1 = _mm_unpacklo_epi32(v[2], v[3]);
                const __m128i t2 = _mm_unpackhi_epi32(v[0], v[1]), t3 = _mm_unpackhi_epi32(v[2], v[3]);
                const __m128i rows[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                         _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
                const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
                __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(rows[0], alpha), alpha);
                for (int j = 1; j < 4; ++j)
                    opaque = _mm_and_si128(opaque, _mm_cmpeq_epi32(_mm_and_si128(rows[j], alpha), alpha));
                if (_mm_movemask_epi8(opaque) == 0xffff) {
                    for (int j = 0; j < 4; ++j)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + qsizetype(y + j) * dw + x), rows[j]);
                } else {
                    for (int j = 0; j < 4; ++j) {
                        alignas(16) quint32 p[4];
                        _mm_store_si128(reinterpret_cast<__m128i*>(p), rows[j]);
                        quint32* out = dst + qsizetype(y + j) * dw + x;
                        for (int i = 0; i < 4; ++i)
                            out[i] = over(p[i], out[i]);
                    }
                }
            }
            for (int i = 0; i < 4; ++i)
                turnColumn(x + i, yq, y1);
        }
#endif
        for (; x < dw; ++x)
            turnColumn(x, y0, y1);
        worker->stepProgress(y1 - y0);
    }
}

void kernelRotate(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!destinationBand(req, band, &start, &end))
        return;
    const float ssx = band.value(QStringLiteral("ssx")).toFloat();
    const float ssy = band.value(QStringLiteral("ssy")).toFloat();
    const float c = band.value(QStringLiteral("cosAngle")).toFloat();
    const float s = band.value(QStringLiteral("sinAngle")).toFloat();
    const float cox = band.value(QStringLiteral("centerOffsetX")).toFloat();
    const float coy = band.value(QStringLiteral("centerOffsetY")).toFloat();
    // The floor of "ssy" in every band, so that all bands agree on the row offset also for the
    // small negative offsets the rotate worker passes.
    const double rowOffset = std::floor(double(ssy));
    const double columnOffset = std::trunc(double(ssx));
    if (!std::isfinite(rowOffset) || !std::isfinite(columnOffset) || std::abs(rowOffset) > 1.0e9 ||
        std::abs(columnOffset) > 1.0e9)
        return;
    const int r = int(rowOffset);
    const int X0 = int(columnOffset);
    const int sw = req->srcWidth, sh = req->srcHeight, dw = req->dstWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const float right = float(sw - 1), bottom = float(sh - 1);

    // X * cos and X * sin per column, the same products the per-pixel form rounds.
    std::vector<float> xc(static_cast<size_t>(dw)), xs(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x) {
        const float X = float(qint64(X0) + x);
        xc[size_t(x)] = X * c;
        xs[size_t(x)] = X * s;
    }
#if defined(__SSE2__)
    const int aheadX = int(std::lround(kPrefetchRows * s)), aheadY = int(std::lround(kPrefetchRows * c));
#endif
    // One destination point, also at the edges, where the shared sampler reads the fill colour.
    auto point = [&](quint32* out, int x, float ys, float yc) {
        const float sx = xc[size_t(x)] + ys + cox;
        const float sy = yc - xs[size_t(x)] + coy;
        quint32 sample;
        if (sx >= 0.0f && sy >= 0.0f && sx < right && sy < bottom)
            sample = bilinearInside(src, sw, sx, sy);
        else if (!(sx >= -1.0f && sy >= -1.0f && sx <= float(sw) && sy <= float(sh)))
            sample = 0;
        else
            sample = sampleBilinear(src, sw, sh, sx, sy, 0, 0);
        out[x] = over(sample, out[x]);
    };
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // Tiles of destination rows and columns: a whole row would cross hundreds of source rows
    // at a steep angle, a tile keeps the source lines it reads in the cache.
    for (int y0 = start; y0 < end; y0 += kTileRows) {
        const int y1 = std::min(y0 + kTileRows, end);
        for (int x0 = 0; x0 < dw; x0 += kTileColumns) {
            const int x1 = std::min(x0 + kTileColumns, dw);
            for (int y = y0; y < y1; ++y) {
                const float Y = float(qint64(y) + r);
                const float yc = Y * c, ys = Y * s;
                quint32* out = dst + qsizetype(y) * dw;
                int x = x0;
#if defined(__SSE2__)
                // Four points at a time while all four lie inside; the same single-precision
                // steps as the one-point form below, so both give the same pixels.
                const __m128 vys = _mm_set1_ps(ys), vyc = _mm_set1_ps(yc);
                const __m128 vcox = _mm_set1_ps(cox), vcoy = _mm_set1_ps(coy);
                const __m128 vzero = _mm_setzero_ps(), vright = _mm_set1_ps(right), vbottom = _mm_set1_ps(bottom);
                const __m128 v256 = _mm_set1_ps(256.0f);
                alignas(16) qint32 ix[4], iy[4], iwx[4], iwy[4];
                for (; x + 4 <= x1; x += 4) {
                    const __m128 vsx = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(&xc[size_t(x)]), vys), vcox);
                    const __m128 vsy = _mm_add_ps(_mm_sub_ps(vyc, _mm_loadu_ps(&xs[size_t(x)])), vcoy);
                    const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(vsx, vzero), _mm_cmpge_ps(vsy, vzero)),
                                                     _mm_and_ps(_mm_cmplt_ps(vsx, vright), _mm_cmplt_ps(vsy, vbottom)));
                    if (_mm_movemask_ps(inside) != 0xf) {
                        for (int j = 0; j < 4; ++j)
                            point(out, x + j, ys, yc);
                        continue;
                    }
                    const __m128i vx0 = _mm_cvttps_epi32(vsx), vy0 = _mm_cvttps_epi32(vsy);
                    const __m128 fx = _mm_sub_ps(vsx, _mm_cvtepi32_ps(vx0));
                    const __m128 fy = _mm_sub_ps(vsy, _mm_cvtepi32_ps(vy0));
                    _mm_store_si128(reinterpret_cast<__m128i*>(ix), vx0);
                    _mm_store_si128(reinterpret_cast<__m128i*>(iy), vy0);
                    _mm_store_si128(reinterpret_cast<__m128i*>(iwx), _mm_cvttps_epi32(_mm_mul_ps(fx, v256)));
                    _mm_store_si128(reinterpret_cast<__m128i*>(iwy), _mm_cvttps_epi32(_mm_mul_ps(fy, v256)));
                    // The source under this point some rows further down the tile: a turned
                    // walk that the hardware prefetcher cannot follow.
                    {
                        const int ax = std::clamp(ix[0] + aheadX, 0, std::max(sw - 1, 0));
                        const int ay = std::clamp(iy[0] + aheadY, 0, std::max(sh - 2, 0));
                        const quint32* ahead = src + qsizetype(ay) * sw + ax;
                        _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
                        _mm_prefetch(reinterpret_cast<const char*>(ahead + sw), _MM_HINT_T0);
                    }
                    for (int j = 0; j < 4; ++j)
                        out[x + j] = over(sampleBilinearFixed(src + qsizetype(iy[j]) * sw + ix[j], sw, iwx[j], iwy[j]),
                                          out[x + j]);
                }
#endif
                for (; x < x1; ++x)
                    point(out, x, ys, yc);
            }
        }
        worker->stepProgress(y1 - y0);
    }
}
