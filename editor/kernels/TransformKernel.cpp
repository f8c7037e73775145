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

using namespace KernelRows;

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
    // The inside path reads pixels (i, j) to (i + 1, j + 1).
    const float right = float(w - 1), bottom = float(h - 1);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        if (perspective) {
            perspective->mapRow(x0, y0 + y, dw, xs.data(), ys.data());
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
        worker->stepProgress(1);
    }
}
