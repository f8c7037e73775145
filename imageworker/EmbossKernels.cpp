#include "imageworker/EmbossKernels.h"

#include "common/graphics/HsvColor.h"
#include "imageworker/ImageSamplers.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define DMX_EMBOSS_AVX2 1
#include <immintrin.h>

namespace {

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// ColorUtil's hue and saturation of four pixels, in the same double operations.
struct HueSaturation {
    __m128i hue, saturation;
};

__attribute__((target("avx2"))) inline HueSaturation hueSaturation4(__m128i d, __m128i mx, __m128i num, __m128i off)
{
    const __m256d dd = _mm256_cvtepi32_pd(d);
    const __m256d s = _mm256_div_pd(_mm256_cvtepi32_pd(_mm_mullo_epi32(d, _mm_set1_epi32(255))),
                                    _mm256_cvtepi32_pd(mx));
    __m256d x = _mm256_add_pd(_mm256_div_pd(_mm256_cvtepi32_pd(num), dd), _mm256_cvtepi32_pd(off));
    x = _mm256_mul_pd(x, _mm256_set1_pd(60.0));
    const __m256d below = _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ);
    const __m256d over = _mm256_cmp_pd(x, _mm256_set1_pd(360.0), _CMP_GE_OQ);
    x = _mm256_blendv_pd(x, _mm256_add_pd(x, _mm256_set1_pd(360.0)), below);
    x = _mm256_blendv_pd(x, _mm256_sub_pd(x, _mm256_set1_pd(360.0)), over);
    return {_mm256_cvttpd_epi32(x), _mm256_cvttpd_epi32(s)};
}

// ColorUtil's nearestByte.
__attribute__((target("avx2"))) inline __m128i nearestBytes(__m256d v)
{
    const __m256d n = _mm256_floor_pd(_mm256_add_pd(v, _mm256_set1_pd(0.5)));
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(n, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

struct Pqt {
    __m128i p, q, t, k;
};

// ColorUtil's p, q, t and sector of four colours (hue 0..359).
__attribute__((target("avx2"))) inline Pqt pqt4(__m128i h, __m128i s, __m128i v)
{
    const __m256d x = _mm256_div_pd(_mm256_cvtepi32_pd(h), _mm256_set1_pd(60.0));
    const __m128i k = _mm256_cvttpd_epi32(x);
    const __m256d f = _mm256_sub_pd(x, _mm256_cvtepi32_pd(k));
    const __m256d S = _mm256_div_pd(_mm256_cvtepi32_pd(s), _mm256_set1_pd(255.0));
    const __m256d V = _mm256_cvtepi32_pd(v);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m128i p = nearestBytes(_mm256_mul_pd(_mm256_sub_pd(one, S), V));
    const __m128i q = nearestBytes(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(f, S)), V));
    const __m128i t = nearestBytes(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(_mm256_sub_pd(one, f), S)), V));
    return {p, q, t, k};
}

// The scalar loop's pixels eight at a time for a light map of the image's size; returns the
// first column left for the scalar loop.
__attribute__((target("avx2"))) int lightRowAvx2(quint32* px, const uchar* light, const int* map, int width)
{
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + x));
        const __m256i a = _mm256_srli_epi32(c, 24);
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(c, 16), byte);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(c, 8), byte);
        const __m256i b = _mm256_and_si256(c, byte);
        const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
        const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
        const __m256i d = _mm256_sub_epi32(mx, mn);
        const __m256i rMax = _mm256_cmpeq_epi32(r, mx);
        const __m256i gMax = _mm256_andnot_si256(rMax, _mm256_cmpeq_epi32(g, mx));
        const __m256i num = _mm256_blendv_epi8(
            _mm256_blendv_epi8(_mm256_sub_epi32(r, g), _mm256_sub_epi32(b, r), gMax), _mm256_sub_epi32(g, b), rMax);
        const __m256i off =
            _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_set1_epi32(4), _mm256_set1_epi32(2), gMax), zero, rMax);
        // A grey's division lanes are 0 / 0: their results are not used.
        const __m256i dSafe = _mm256_blendv_epi8(d, _mm256_set1_epi32(1), _mm256_cmpeq_epi32(d, zero));
        const __m256i mxSafe = _mm256_max_epi32(mx, _mm256_set1_epi32(1));
        const HueSaturation lo = hueSaturation4(_mm256_castsi256_si128(dSafe), _mm256_castsi256_si128(mxSafe),
                                                _mm256_castsi256_si128(num), _mm256_castsi256_si128(off));
        const HueSaturation hi = hueSaturation4(_mm256_extracti128_si256(dSafe, 1), _mm256_extracti128_si256(mxSafe, 1),
                                                _mm256_extracti128_si256(num, 1), _mm256_extracti128_si256(off, 1));
        const __m256i h = _mm256_set_m128i(hi.hue, lo.hue);
        const __m256i s = _mm256_set_m128i(hi.saturation, lo.saturation);
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(light + x)));
        const __m256i mapped = _mm256_i32gather_epi32(map, mx, 4);
        const __m256i nv = _mm256_min_epi32(
            _mm256_max_epi32(_mm256_sub_epi32(_mm256_add_epi32(mapped, m), _mm256_set1_epi32(128)), zero), byte);
        const Pqt plo = pqt4(_mm256_castsi256_si128(h), _mm256_castsi256_si128(s), _mm256_castsi256_si128(nv));
        const Pqt phi = pqt4(_mm256_extracti128_si256(h, 1), _mm256_extracti128_si256(s, 1),
                             _mm256_extracti128_si256(nv, 1));
        const __m256i p = _mm256_set_m128i(phi.p, plo.p);
        const __m256i q = _mm256_set_m128i(phi.q, plo.q);
        const __m256i t = _mm256_set_m128i(phi.t, plo.t);
        const __m256i k = _mm256_set_m128i(phi.k, plo.k);
        const __m256i k0 = _mm256_cmpeq_epi32(k, zero), k1 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(1));
        const __m256i k2 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(2)), k3 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(3));
        const __m256i k4 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(4)), k5 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(5));
        // Sectors 0..5: (v t p) (q v p) (p v t) (p q v) (t p v) (v p q).
        __m256i ro = p, go = p, bo = nv;
        ro = _mm256_blendv_epi8(ro, nv, _mm256_or_si256(k0, k5));
        ro = _mm256_blendv_epi8(ro, q, k1);
        ro = _mm256_blendv_epi8(ro, t, k4);
        go = _mm256_blendv_epi8(go, t, k0);
        go = _mm256_blendv_epi8(go, nv, _mm256_or_si256(k1, k2));
        go = _mm256_blendv_epi8(go, q, k3);
        bo = _mm256_blendv_epi8(bo, p, _mm256_or_si256(k0, k1));
        bo = _mm256_blendv_epi8(bo, t, k2);
        bo = _mm256_blendv_epi8(bo, q, k5);
        const __m256i grey = _mm256_or_si256(_mm256_cmpeq_epi32(d, zero), _mm256_cmpeq_epi32(s, zero));
        ro = _mm256_min_epi32(_mm256_blendv_epi8(ro, nv, grey), a);
        go = _mm256_min_epi32(_mm256_blendv_epi8(go, nv, grey), a);
        bo = _mm256_min_epi32(_mm256_blendv_epi8(bo, nv, grey), a);
        const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(ro, 16)),
                                            _mm256_or_si256(_mm256_slli_epi32(go, 8), bo));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + x), out);
    }
    return x;
}

} // namespace
#endif

void imageKernelEmbossLightApply(const QVariantMap& band)
{
    const auto* light = static_cast<const QImage*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<QImage*>(band.value(QStringLiteral("dst")).value<void*>());
    const auto* map = static_cast<const int*>(band.value(QStringLiteral("brightMap")).value<void*>());
    if (!light || !dst || !map || light->isNull() || dst->isNull() || light->depth() != 8 || dst->depth() != 32)
        return;
    const bool sameSize = light->size() == dst->size();
    // A light map wider than the image has no integer ratio; it is read one to one then.
    const int k = sameSize || light->width() == 0 ? 1 : std::max(1, dst->width() / light->width());
    const int width = std::min(band.value(QStringLiteral("width")).toInt(), dst->width());
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(dst->height(), band.value(QStringLiteral("endN")).toInt());
    for (int y = start; y < end; ++y) {
        auto* px = reinterpret_cast<quint32*>(dst->scanLine(y));
        const uchar* row = sameSize ? light->constScanLine(y) : nullptr;
        int x = 0;
#if defined(DMX_EMBOSS_AVX2)
        if (row && hasAvx2())
            x = lightRowAvx2(px, row, map, width);
#endif
        for (; x < width; ++x) {
            const quint32 c = px[x];
            const int a = int(c >> 24);
            int h, s, v;
            ColorUtil::rgbToHsv(int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff), &h, &s, &v);
            const int m = row ? row[x]
                              : sampleBilinearGray(*light, light->width(), light->height(), float(x) / k,
                                                   float(y) / k, BorderMode::Fill, 0);
            const int nv = std::clamp(map[v] + m - 128, 0, 255);
            int r, g, b;
            ColorUtil::hsvToRgb(h, s, nv, &r, &g, &b);
            if (a != 255) {
                r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
            }
            px[x] = (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    }
}

void imageKernelEmbossBoxblur(const QVariantMap& band)
{
    const auto* src = static_cast<const uchar*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<uchar*>(band.value(QStringLiteral("dst")).value<void*>());
    const unsigned int box = band.value(QStringLiteral("dx")).toUInt();
    if (!src || !dst || box == 0)
        return;
    const int width = band.value(QStringLiteral("width")).toInt();
    const int left = band.value(QStringLiteral("dxLeft")).toInt();
    const int right = band.value(QStringLiteral("dxRight")).toInt();
    const qint64 stride = band.value(QStringLiteral("stride")).toInt();
    const qint64 lineStride = band.value(QStringLiteral("strideLine")).toInt();
    const int maxKernel = std::min(band.value(QStringLiteral("maxKernelSize")).toInt(), width);
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(band.value(QStringLiteral("height")).toInt(), band.value(QStringLiteral("endN")).toInt());
    auto cell = [](const uchar* p) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const float divisor = float(box);
    if (lineStride == qint64(sizeof(float)) && stride > lineStride && end > start) {
        // Lines side by side (the columns of a row-major buffer): all the band's lines step
        // down together, each with its own sum in the same order as alone.
        const int lines = end - start;
        std::vector<float> sums(size_t(lines), 0.0f), in(size_t(lines), 0.0f), out(size_t(lines), 0.0f);
        const auto load = [&](std::vector<float>& v, qint64 i) {
            std::memcpy(v.data(), src + start * lineStride + stride * i, size_t(lines) * sizeof(float));
        };
        for (int i = 0; i < maxKernel; ++i) {
            load(in, i);
            for (int k = 0; k < lines; ++k)
                sums[size_t(k)] += in[size_t(k)];
        }
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < lines; ++k)
                out[size_t(k)] = sums[size_t(k)] / divisor;
            std::memcpy(dst + start * lineStride + stride * x, out.data(), size_t(lines) * sizeof(float));
            if (x >= left) {
                load(in, x - left);
                for (int k = 0; k < lines; ++k)
                    sums[size_t(k)] -= in[size_t(k)];
            }
            if (qint64(x) + right < width) {
                load(in, x + right);
                for (int k = 0; k < lines; ++k)
                    sums[size_t(k)] += in[size_t(k)];
            }
        }
        return;
    }
    for (int n = start; n < end; ++n) {
        const qint64 base = n * lineStride;
        float sum = 0;
        for (int i = 0; i < maxKernel; ++i)
            sum += cell(src + base + stride * i);
        for (int x = 0; x < width; ++x) {
            const float out = sum / divisor;
            std::memcpy(dst + base + stride * x, &out, sizeof out);
            if (x >= left)
                sum -= cell(src + base + stride * (x - left));
            if (qint64(x) + right < width)
                sum += cell(src + base + stride * (x + right));
        }
    }
}

void imageKernelEmbossBlend(const QVariantMap& band)
{
    const auto* src = static_cast<const uchar*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<QImage*>(band.value(QStringLiteral("dst")).value<void*>());
    if (!src || !dst || dst->isNull() || dst->depth() != 32)
        return;
    const int width = std::min(band.value(QStringLiteral("width")).toInt(), dst->width());
    const quint32 shadow = band.value(QStringLiteral("shadow")).toUInt();
    const quint32 highlight = band.value(QStringLiteral("highlight")).toUInt();
    const bool lightOnly = band.value(QStringLiteral("lightOnly")).toBool();
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(dst->height(), band.value(QStringLiteral("endN")).toInt());
    const int sr = int((shadow >> 16) & 0xff), sg = int((shadow >> 8) & 0xff), sb = int(shadow & 0xff);
    const int hr = int((highlight >> 16) & 0xff), hg = int((highlight >> 8) & 0xff), hb = int(highlight & 0xff);
    const int stride = band.value(QStringLiteral("width")).toInt();
    for (int y = start; y < end; ++y) {
        auto* px = reinterpret_cast<quint32*>(dst->scanLine(y));
        const uchar* cells = src + qint64(y) * stride * 4;
        for (int x = 0; x < width; ++x) {
            const int q = cells[qint64(x) * 4];
            if (lightOnly) {
                px[x] = 0xff000000u | (quint32(q) << 16) | (quint32(q) << 8) | quint32(q);
                continue;
            }
            // The normal-mode blend of two opaque colours at the intensity's percentage.
            const int t = (q * 100 * 2 + 255) / (255 * 2);
            const int r = sr + (hr - sr) * t / 100;
            const int g = sg + (hg - sg) * t / 100;
            const int b = sb + (hb - sb) * t / 100;
            px[x] = 0xff000000u | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    }
}
