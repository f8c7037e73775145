#include "editor/kernels/TransformKernel.h"

#include "editor/kernels/FilterPerspectiveEngine.h"
#include "editor/kernels/FilterTransformEngine.h"
#include "imageworker/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DMX_TRANSFORM_AVX2 1
#else
#define DMX_TRANSFORM_AVX2 0
#endif

using namespace KernelRows;

namespace {

#if DMX_TRANSFORM_AVX2
bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Groups of eight points the vector road left to the one-point form: all of a group when a
// point lies outside, or only the fill when a sample is not opaque.
struct LeftOver {
    int at;
    bool outside;
};

// Each weight in both 16-bit halves: two channels a multiply, as in the scalar form.
__attribute__((target("avx2"))) inline __m256i bothHalves(__m256i v)
{
    return _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
}

// Two channels (c & 0x00ff00ff) times their weight; no 16-bit lane spills (255 x 256 at most).
__attribute__((target("avx2"))) inline __m256i weighed(__m256i c, __m256i k, __m256i m)
{
    return _mm256_mullo_epi16(_mm256_and_si256(c, m), k);
}

// Four points' (left, right) neighbour pairs, one 64-bit load each (gathers are slow on some
// processors): points p, q in the low half and r, s in the high half.
__attribute__((target("avx2"))) inline __m256i pairsOf(const quint32* src, const qint32* at, int p, int q, int r,
                                                       int s)
{
    const auto load = [src, at](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at[k])); };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(load(p), load(q))),
                                   _mm_unpacklo_epi64(load(r), load(s)), 1);
}

// Four points from their top and bottom pairs and the pairs' weights (each in both 16-bit
// halves): the sums of each channel's four products land in the low 32 bits of each 64-bit lane.
__attribute__((target("avx2"))) inline __m256i blendPairs(__m256i top, __m256i bottom, __m256i wTop, __m256i wBottom,
                                                          __m256i m)
{
    __m256i lo = _mm256_add_epi16(weighed(top, wTop, m), weighed(bottom, wBottom, m));
    __m256i hi = _mm256_add_epi16(weighed(_mm256_srli_epi32(top, 8), wTop, m),
                                  weighed(_mm256_srli_epi32(bottom, 8), wBottom, m));
    lo = _mm256_add_epi16(lo, _mm256_srli_epi64(lo, 32));
    hi = _mm256_add_epi16(hi, _mm256_srli_epi64(hi, 32));
    return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(lo, 8), m), _mm256_andnot_si256(m, hi));
}

// sampleBilinearFixed at eight points at once: the same single-precision positions, the same
// 8-bit weights and exact channel sums, so the same bytes. Opaque groups are written out whole;
// a group with a translucent sample keeps its raw samples in out for the fill to be laid under.
__attribute__((target("avx2"))) int bilinearRunAvx2(const float* xs, const float* ys, int count, const quint32* src,
                                                   int w, float right, float bottom, quint32* out,
                                                   std::vector<LeftOver>& left)
{
    const __m256 zero = _mm256_setzero_ps(), vright = _mm256_set1_ps(right), vbottom = _mm256_set1_ps(bottom);
    const __m256 v256 = _mm256_set1_ps(256.0f);
    const __m256i vw = _mm256_set1_epi32(w), full = _mm256_set1_epi32(256);
    const __m256i m = _mm256_set1_epi32(0x00ff00ff);
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    alignas(32) qint32 at[8];
    const quint32* below = src + w;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 vx = _mm256_loadu_ps(xs + i), vy = _mm256_loadu_ps(ys + i);
        const __m256 inside = _mm256_and_ps(
            _mm256_and_ps(_mm256_cmp_ps(vx, zero, _CMP_GE_OQ), _mm256_cmp_ps(vy, zero, _CMP_GE_OQ)),
            _mm256_and_ps(_mm256_cmp_ps(vx, vright, _CMP_LT_OQ), _mm256_cmp_ps(vy, vbottom, _CMP_LT_OQ)));
        if (_mm256_movemask_ps(inside) != 0xff) {
            left.push_back({i, true});
            continue;
        }
        const __m256i ix = _mm256_cvttps_epi32(vx), iy = _mm256_cvttps_epi32(vy);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_mullo_epi32(iy, vw), ix));
        const __m256i fx = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(vx, _mm256_cvtepi32_ps(ix)), v256));
        const __m256i fy = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(vy, _mm256_cvtepi32_ps(iy)), v256));
        const __m256i w11 = _mm256_srli_epi32(_mm256_mullo_epi32(fx, fy), 8);
        const __m256i w10 = _mm256_sub_epi32(fx, w11), w01 = _mm256_sub_epi32(fy, w11);
        const __m256i w00 = _mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(full, fx), fy), w11);
        // Points 0, 1, 4, 5 and 2, 3, 6, 7: the order in which unpacking pairs up their weights.
        const __m256i first = blendPairs(pairsOf(src, at, 0, 1, 4, 5), pairsOf(below, at, 0, 1, 4, 5),
                                         bothHalves(_mm256_unpacklo_epi32(w00, w10)),
                                         bothHalves(_mm256_unpacklo_epi32(w01, w11)), m);
        const __m256i second = blendPairs(pairsOf(src, at, 2, 3, 6, 7), pairsOf(below, at, 2, 3, 6, 7),
                                          bothHalves(_mm256_unpackhi_epi32(w00, w10)),
                                          bothHalves(_mm256_unpackhi_epi32(w01, w11)), m);
        const __m256i sample = _mm256_castps_si256(_mm256_shuffle_ps(
            _mm256_castsi256_ps(first), _mm256_castsi256_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), sample);
        const __m256i isOpaque = _mm256_cmpeq_epi32(_mm256_and_si256(sample, opaque), opaque);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(isOpaque)) != 0xff)
            left.push_back({i, false});
    }
    return i;
}
#endif

} // namespace

void kernelTransform(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* engine = SampleCoords::pointer<const FilterTransformEngine>(band, "engine");
    if (!engine || !req->srcBits || !req->dstBits || req->srcWidth <= 0 || req->srcHeight <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    if (start >= end)
        return;
    const int mode = engine->borderMode();
    const quint32 bg = engine->backgroundColor();
    const QRect box = engine->boundingRect();
    const int x0 = box.x() + band.value(QStringLiteral("offsetX")).toInt();
    const int y0 = box.y() + band.value(QStringLiteral("offsetY")).toInt();
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int w = req->srcWidth, h = req->srcHeight, dw = req->dstWidth;
    // The perspective engine maps a whole row at once, without a call per pixel.
    const auto* perspective = dynamic_cast<const FilterPerspectiveEngine*>(engine);
    std::vector<float> xs(size_t(std::max(dw, 0))), ys(size_t(std::max(dw, 0)));
    std::vector<double> columns;
    if (perspective) {
        columns.resize(size_t(std::max(dw, 0)));
        perspective->mapColumns(x0, dw, columns.data());
    }
    // The inside path reads pixels (i, j) to (i + 1, j + 1).
    const float right = float(w - 1), bottom = float(h - 1);
#if DMX_TRANSFORM_AVX2
    // The vector road reads with 32-bit offsets.
    const bool avx2 = hasAvx2() && qsizetype(w) * h < (qsizetype(1) << 31) - qsizetype(2) * w;
    std::vector<LeftOver> left;
#endif
    auto drawRow = [&](int y) {
        if (perspective) {
            perspective->mapRow(columns.data(), y0 + y, dw, xs.data(), ys.data());
        } else {
            for (int i = 0; i < dw; ++i) {
                float s[2] = {0, 0};
                engine->mapToSource(x0 + i, y0 + y, s);
                xs[size_t(i)] = SampleCoords::safe(s[0]);
                ys[size_t(i)] = SampleCoords::safe(s[1]);
            }
        }
        quint32* out = dst + qsizetype(y) * dw;
        // Lays a sample over the fill colour unless it is opaque.
        auto store = [&](int i, quint32 sample) {
            if (alpha(sample) == 255) {
                out[i] = sample;
                return;
            }
            const quint32 p = clampToAlpha(sample);
            const int pa = alpha(p);
            const int rest = 255 - pa;
            const int oa = pa + alpha(bg) * rest / 255;
            out[i] = argbLimited(oa, red(p) + red(bg) * rest / 255, green(p) + green(bg) * rest / 255,
                                 blue(p) + blue(bg) * rest / 255);
        };
        auto one = [&](int i) {
            const float sx = xs[size_t(i)], sy = ys[size_t(i)];
            if (sx >= 0.0f && sy >= 0.0f && sx < right && sy < bottom) {
                // sampleBilinear's inside path.
                const int ix = int(sx), iy = int(sy);
                store(i, sampleBilinearFixed(src + qsizetype(iy) * w + ix, w, int((sx - float(ix)) * 256),
                                             int((sy - float(iy)) * 256)));
            } else {
                store(i, sampleBilinear(src, w, h, sx, sy, mode, 0));
            }
        };
        int i = 0;
#if DMX_TRANSFORM_AVX2
        if (avx2) {
            left.clear();
            i = bilinearRunAvx2(xs.data(), ys.data(), dw, src, w, right, bottom, out, left);
            for (const LeftOver& group : left)
                for (int j = group.at; j < group.at + 8; ++j) {
                    if (group.outside)
                        one(j);
                    else
                        store(j, out[j]);
                }
        }
#endif
#if defined(__SSE2__)
        // Positions and weights of four points at once while all four lie inside; the same
        // single-precision steps as the one-point form.
        alignas(16) qint32 ix[4], iy[4], fx[4], fy[4];
        const __m128 vzero = _mm_setzero_ps(), vright = _mm_set1_ps(right), vbottom = _mm_set1_ps(bottom);
        const __m128 v256 = _mm_set1_ps(256.0f);
        for (; i + 4 <= dw; i += 4) {
            const __m128 vx = _mm_loadu_ps(xs.data() + i), vy = _mm_loadu_ps(ys.data() + i);
            const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(vx, vzero), _mm_cmpge_ps(vy, vzero)),
                                             _mm_and_ps(_mm_cmplt_ps(vx, vright), _mm_cmplt_ps(vy, vbottom)));
            if (_mm_movemask_ps(inside) != 0xf) {
                for (int j = 0; j < 4; ++j)
                    one(i + j);
                continue;
            }
            const __m128i x0i = _mm_cvttps_epi32(vx), y0i = _mm_cvttps_epi32(vy);
            _mm_store_si128(reinterpret_cast<__m128i*>(ix), x0i);
            _mm_store_si128(reinterpret_cast<__m128i*>(iy), y0i);
            _mm_store_si128(reinterpret_cast<__m128i*>(fx),
                            _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(vx, _mm_cvtepi32_ps(x0i)), v256)));
            _mm_store_si128(reinterpret_cast<__m128i*>(fy),
                            _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(vy, _mm_cvtepi32_ps(y0i)), v256)));
            for (int j = 0; j < 4; ++j)
                store(i + j, sampleBilinearFixed(src + qsizetype(iy[j]) * w + ix[j], w, fx[j], fy[j]));
        }
#endif
        for (; i < dw; ++i)
            one(i);
    };
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    int first = start, last = end;
    if (!sharedRowSpan(req, start, end, req->dstHeight, &first, &last)) {
        for (int y = start; y < end; ++y) {
            drawRow(y);
            worker->stepProgress(1);
        }
        return;
    }
    // Every band takes runs of rows until none are left, so one band held up on a busy machine
    // does not hold up the rest.
    takeRowRuns(
        last, end - start, worker, [&] { return first + req->rowsTaken.take(kSharedRowRun); },
        [&](int from, int to) {
            for (int y = from; y < to; ++y)
                drawRow(y);
        });
}
