#include "editor/kernels/RotateKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_ROTATE_AVX2 1
#endif

namespace {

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

#if defined(DMX_ROTATE_AVX2)
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#define DMX_AVX2 __attribute__((target("avx2")))

// One destination row of the free rotation as the eight-point road sees it.
struct TurnRow {
    const quint32* src;
    int sw, sh;
    const float* xc;
    const float* xs;
    float ys, yc, cox, coy, right, bottom;
    int aheadX, aheadY;
};

DMX_AVX2 inline __m128i pixelPairs(const quint32* a, const quint32* b)
{
    return _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                     reinterpret_cast<const double*>(b)));
}

// The left (which 0) or right (1) pixels of four pairs of points, points in order.
DMX_AVX2 inline __m256i corner(const __m128i* pairs, int which)
{
    const __m128 a = _mm_castsi128_ps(pairs[0]), b = _mm_castsi128_ps(pairs[1]);
    const __m128 c = _mm_castsi128_ps(pairs[2]), d = _mm_castsi128_ps(pairs[3]);
    const __m128 lo = which ? _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)) : _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 hi = which ? _mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1)) : _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_set_m128i(_mm_castps_si128(hi), _mm_castps_si128(lo));
}

// A weight in both 16-bit halves of its lane.
DMX_AVX2 inline __m256i both(__m256i w)
{
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

// Columns x.. in steps of eight while all eight points lie inside; returns the first column of
// the step it stopped at. The same single-precision steps and integer weights as
// sampleBilinearFixed, two channels to a 16-bit product as there, so the pixels are the same.
DMX_AVX2 int insideRunAvx2(const TurnRow& t, int x, int x1, quint32* out)
{
    const __m256 vys = _mm256_set1_ps(t.ys), vyc = _mm256_set1_ps(t.yc);
    const __m256 vcox = _mm256_set1_ps(t.cox), vcoy = _mm256_set1_ps(t.coy);
    const __m256 vzero = _mm256_setzero_ps(), vright = _mm256_set1_ps(t.right), vbottom = _mm256_set1_ps(t.bottom);
    const __m256 v256 = _mm256_set1_ps(256.0f);
    const __m256i vsw = _mm256_set1_epi32(t.sw), full = _mm256_set1_epi32(256);
    const __m256i m = _mm256_set1_epi32(0x00ff00ff), alpha = _mm256_set1_epi32(int(0xff000000u));
    alignas(32) qint32 at[8];
    for (; x + 8 <= x1; x += 8) {
        const __m256 sx = _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(t.xc + x), vys), vcox);
        const __m256 sy = _mm256_add_ps(_mm256_sub_ps(vyc, _mm256_loadu_ps(t.xs + x)), vcoy);
        const __m256 inside =
            _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(sx, vzero, _CMP_GE_OQ), _mm256_cmp_ps(sy, vzero, _CMP_GE_OQ)),
                          _mm256_and_ps(_mm256_cmp_ps(sx, vright, _CMP_LT_OQ), _mm256_cmp_ps(sy, vbottom, _CMP_LT_OQ)));
        if (_mm256_movemask_ps(inside) != 0xff)
            break;
        const __m256i ix = _mm256_cvttps_epi32(sx), iy = _mm256_cvttps_epi32(sy);
        const __m256i wx = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(sx, _mm256_cvtepi32_ps(ix)), v256));
        const __m256i wy = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(sy, _mm256_cvtepi32_ps(iy)), v256));
        // Weights below 256 multiply within 16 bits.
        const __m256i w11 = _mm256_srli_epi32(_mm256_mullo_epi16(wx, wy), 8);
        const __m256i w10 = _mm256_sub_epi32(wx, w11), w01 = _mm256_sub_epi32(wy, w11);
        const __m256i w00 = _mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(full, wx), wy), w11);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_mullo_epi32(iy, vsw), ix));
        // The source under the first and the fifth point some rows further down the tile.
        const int firstX[2] = {_mm256_cvtsi256_si32(ix), _mm256_extract_epi32(ix, 4)};
        const int firstY[2] = {_mm256_cvtsi256_si32(iy), _mm256_extract_epi32(iy, 4)};
        for (int j = 0; j < 2; ++j) {
            const int ax = std::clamp(firstX[j] + t.aheadX, 0, std::max(t.sw - 1, 0));
            const int ay = std::clamp(firstY[j] + t.aheadY, 0, std::max(t.sh - 2, 0));
            const quint32* ahead = t.src + qsizetype(ay) * t.sw + ax;
            _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + t.sw), _MM_HINT_T0);
        }
        // Rows of pairs (left, right neighbour) of two points each, split into the four corners.
        __m128i top[4], bottom[4];
        for (int j = 0; j < 4; ++j) {
            const quint32* p0 = t.src + at[2 * j];
            const quint32* p1 = t.src + at[2 * j + 1];
            top[j] = pixelPairs(p0, p1);
            bottom[j] = pixelPairs(p0 + t.sw, p1 + t.sw);
        }
        const __m256i c00 = corner(top, 0), c10 = corner(top, 1), c01 = corner(bottom, 0), c11 = corner(bottom, 1);
        const __m256i k00 = both(w00), k10 = both(w10), k01 = both(w01), k11 = both(w11);
        // Each 16-bit sum stays below 65536, so the wrapping adds are exact.
        const __m256i lo = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(c00, m), k00), _mm256_mullo_epi16(_mm256_and_si256(c10, m), k10)),
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(c01, m), k01), _mm256_mullo_epi16(_mm256_and_si256(c11, m), k11)));
        const __m256i hi = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(c00, 8), k00), _mm256_mullo_epi16(_mm256_srli_epi16(c10, 8), k10)),
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(c01, 8), k01), _mm256_mullo_epi16(_mm256_srli_epi16(c11, 8), k11)));
        const __m256i sample = _mm256_or_si256(_mm256_srli_epi16(lo, 8), _mm256_andnot_si256(m, hi));
        quint32* o = out + x;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sample, alpha), alpha)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), sample);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o));
        if (_mm256_testz_si256(d, d)) {
            // Over a transparent destination the colours only end limited to the alpha.
            __m256i a = _mm256_srli_epi32(sample, 24);
            a = _mm256_or_si256(a, _mm256_slli_epi32(a, 8));
            a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                                _mm256_or_si256(_mm256_and_si256(sample, alpha),
                                                _mm256_andnot_si256(alpha, _mm256_min_epu8(sample, a))));
            continue;
        }
        alignas(32) quint32 p[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), sample);
        for (int j = 0; j < 8; ++j)
            o[j] = over(p[j], o[j]);
    }
    return x;
}
#endif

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
    if (!KernelRows::destinationRowBand(req, band, &start, &end))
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
    if (!KernelRows::destinationRowBand(req, band, &start, &end))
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
#if defined(DMX_ROTATE_AVX2)
    // The eight-point road keeps source offsets in 32 bits.
    const bool avx2 = hasAvx2() && qint64(sw) * qint64(sh) < (qint64(1) << 31);
#endif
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
#if defined(DMX_ROTATE_AVX2)
                if (avx2) {
                    const TurnRow t{src, sw, sh, xc.data(), xs.data(), ys, yc, cox, coy, right, bottom, aheadX, aheadY};
                    while (x < x1) {
                        x = insideRunAvx2(t, x, x1, out);
                        // A step with a point outside, or the tile's last few columns.
                        for (const int stop = std::min(x + 8, x1); x < stop; ++x)
                            point(out, x, ys, yc);
                    }
                }
#endif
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
