#include "raw/kernels/ConversionKernels.h"

#include "imageworker/ImageThreadWorkerReq.h"
#include "raw/color/Color.h"
#include "raw/color/LookupTable.h"
#include "raw/image/Imagefloat.h"
#include "raw/kernels/KernelParameters.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DMX_HAVE_X86 1
#endif

namespace {

struct Band {
    int start;
    int end;
    int width;
};

Band bandOf(const QVariantMap* band)
{
    return {band->value(QStringLiteral("startN")).toInt(), band->value(QStringLiteral("endN")).toInt(),
            band->value(QStringLiteral("width")).toInt()};
}

// w / 257 rounded, for a 16-bit w.
inline quint8 to8(int w)
{
    return quint8((w + 128 - ((w + 128) >> 8)) >> 8);
}

// The bin of a luminance sum: truncated, limited to 0..65535; not a number is bin 0. Compared
// as a float first so no out-of-range value is ever converted to int.
inline int histogramBin(float s)
{
    if (!(s >= 0.0f))
        return 0;
    if (s >= 65535.0f)
        return 65535;
    return int(s);
}

void widenRowScalar(const quint8* s, quint32* d, std::size_t from, std::size_t w)
{
    for (std::size_t x = from; x < w; ++x)
        d[x] = 0xff000000u | quint32(s[3 * x]) << 16 | quint32(s[3 * x + 1]) << 8 | quint32(s[3 * x + 2]);
}

#ifdef DMX_HAVE_X86
// Sixteen pixels a step: each 16-byte lane holds four source pixels, reordered to B, G, R and
// the alpha set. The same words as the scalar road.
// Large pictures go past the caches anyway: streaming stores then save reading every
// destination line before it is overwritten.
template <bool Stream>
__attribute__((target("ssse3"))) void widenRowSsse3(const quint8* s, quint32* d, std::size_t w)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    std::size_t x = 0;
    if (Stream) {
        // Streaming stores need 16-byte aligned destinations.
        while (x < w && (reinterpret_cast<std::uintptr_t>(d + x) & 15u) != 0)
            ++x;
        if ((reinterpret_cast<std::uintptr_t>(d + x) & 15u) != 0)
            x = w;
        widenRowScalar(s, d, 0, x);
    }
    for (; x + 16 <= w; x += 16) {
        const quint8* p = s + 3 * x;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i p0 = _mm_shuffle_epi8(a, order);
        const __m128i p1 = _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), order);
        const __m128i p2 = _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), order);
        const __m128i p3 = _mm_shuffle_epi8(_mm_srli_si128(c, 4), order);
        auto* q = reinterpret_cast<__m128i*>(d + x);
        if (Stream) {
            _mm_stream_si128(q, _mm_or_si128(p0, alpha));
            _mm_stream_si128(q + 1, _mm_or_si128(p1, alpha));
            _mm_stream_si128(q + 2, _mm_or_si128(p2, alpha));
            _mm_stream_si128(q + 3, _mm_or_si128(p3, alpha));
        } else {
            _mm_storeu_si128(q, _mm_or_si128(p0, alpha));
            _mm_storeu_si128(q + 1, _mm_or_si128(p1, alpha));
            _mm_storeu_si128(q + 2, _mm_or_si128(p2, alpha));
            _mm_storeu_si128(q + 3, _mm_or_si128(p3, alpha));
        }
    }
    widenRowScalar(s, d, x, w);
}

bool haveSsse3()
{
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// Eight channel values a step through the sRGB table as encodeScalar does them: not a number
// as 0, held at both ends, the same interpolation with a separate multiply and add, the same
// truncations. From index 0 up to the last whole step; returns where it stopped.
__attribute__((target("avx2"))) int encodeAvx2(const LookupTable& gamma, const float* v, quint8* out, int n)
{
    const float* t = gamma.values;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 lastStart = _mm256_set1_ps(gamma.lastStartF);
    const __m256 first = _mm256_set1_ps(t[0]);
    const __m256 top = _mm256_set1_ps(t[gamma.lastIndex]);
    const __m256i half = _mm256_set1_epi32(128);
    alignas(32) qint32 bytes[8];
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256 x = _mm256_loadu_ps(v + k);
        x = _mm256_and_ps(x, _mm256_cmp_ps(x, x, _CMP_ORD_Q));
        const __m256 below = _mm256_cmp_ps(x, zero, _CMP_NGE_UQ);
        const __m256 above = _mm256_cmp_ps(x, lastStart, _CMP_GT_OQ);
        const __m256i i = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(x, zero), lastStart));
        const __m256 a = _mm256_i32gather_ps(t, i, 4);
        const __m256 b = _mm256_i32gather_ps(t + 1, i, 4);
        __m256 y = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), _mm256_sub_ps(x, _mm256_cvtepi32_ps(i))));
        y = _mm256_blendv_ps(y, first, below);
        y = _mm256_blendv_ps(y, top, above);
        const __m256i w = _mm256_add_epi32(_mm256_cvttps_epi32(y), half);
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), _mm256_srli_epi32(_mm256_sub_epi32(w, _mm256_srli_epi32(w, 8)), 8));
        for (int j = 0; j < 8; ++j)
            out[3 * (k + j)] = quint8(bytes[j]);
    }
    return k;
}
#endif

// Channel values (every third byte of out) through the sRGB table from index `from` on.
#ifdef DMX_HAVE_X86
// labInverse of Color for eight values: both branches, the cube where t > 0.20689656.
__attribute__((target("avx2"))) inline __m256 labInverse8(__m256 t)
{
    const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(t, t), t);
    const __m256 line = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(t, _mm256_set1_ps(116.0f)), _mm256_set1_ps(16.0f)),
                                      _mm256_set1_ps(0.0011070565f));
    return _mm256_blendv_ps(line, cube, _mm256_cmp_ps(t, _mm256_set1_ps(0.20689656f), _CMP_GT_OQ));
}

// float(x m0 + y m1 + z m2) in double precision for four lanes.
__attribute__((target("avx2"))) inline __m128 rowOfMatrix4(__m128 x, __m128 y, __m128 z, const double* m)
{
    const __m256d s = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(x), _mm256_set1_pd(m[0])),
                                                  _mm256_mul_pd(_mm256_cvtps_pd(y), _mm256_set1_pd(m[1]))),
                                    _mm256_mul_pd(_mm256_cvtps_pd(z), _mm256_set1_pd(m[2])));
    return _mm256_cvtpd_ps(s);
}

__attribute__((target("avx2"))) inline __m256 rowOfMatrix8(__m256 x, __m256 y, __m256 z, const double* m)
{
    const __m128 lo = rowOfMatrix4(_mm256_castps256_ps128(x), _mm256_castps256_ps128(y), _mm256_castps256_ps128(z), m);
    const __m128 hi = rowOfMatrix4(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(y, 1), _mm256_extractf128_ps(z, 1), m);
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

// Color::labToXyz and Color::transformByMatrix for eight pixels a step, the same operations in
// the same order. From index 0 up to the last whole step; returns where it stopped.
__attribute__((target("avx2"))) int labToRgbAvx2(const float* L, const float* A, const float* B, const double* m,
                                                 float* r, float* g, float* b, int n)
{
    const __m256 k327 = _mm256_set1_ps(327.68f), k65535 = _mm256_set1_ps(65535.0f);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256 l = _mm256_div_ps(_mm256_loadu_ps(L + x), k327);
        const __m256 fy = _mm256_add_ps(_mm256_mul_ps(l, _mm256_set1_ps(0.00862069f)), _mm256_set1_ps(0.13793103f));
        const __m256 fx = _mm256_add_ps(_mm256_mul_ps(_mm256_div_ps(_mm256_loadu_ps(A + x), k327), _mm256_set1_ps(0.002f)), fy);
        const __m256 fz = _mm256_sub_ps(fy, _mm256_mul_ps(_mm256_div_ps(_mm256_loadu_ps(B + x), k327), _mm256_set1_ps(0.005f)));
        const __m256 X = _mm256_mul_ps(_mm256_mul_ps(labInverse8(fx), k65535), _mm256_set1_ps(0.9642f));
        const __m256 Z = _mm256_mul_ps(_mm256_mul_ps(labInverse8(fz), k65535), _mm256_set1_ps(0.8249f));
        const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(fy, k65535), fy), fy);
        const __m256d kappa = _mm256_set1_pd(903.2962962962963), k65535d = _mm256_set1_pd(65535.0);
        const __m128 lineLo = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(l)), k65535d), kappa));
        const __m128 lineHi = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(l, 1)), k65535d), kappa));
        const __m256 line = _mm256_insertf128_ps(_mm256_castps128_ps256(lineLo), lineHi, 1);
        const __m256 Y = _mm256_blendv_ps(line, cube, _mm256_cmp_ps(l, _mm256_set1_ps(8.0f), _CMP_GT_OQ));
        _mm256_storeu_ps(r + x, rowOfMatrix8(X, Y, Z, m));
        _mm256_storeu_ps(g + x, rowOfMatrix8(X, Y, Z, m + 3));
        _mm256_storeu_ps(b + x, rowOfMatrix8(X, Y, Z, m + 6));
    }
    return x;
}
#endif

void encodeScalar(const LookupTable& gamma, const float* v, quint8* out, int from, int n)
{
    for (int k = from; k < n; ++k) {
        float x = v[k];
        if (std::isnan(x))
            x = 0.0f;
        // The table holds 0..65535 and clips both ends, so the truncation stays in range.
        out[3 * k] = to8(int(gamma(x)));
    }
}

} // namespace

void kernelImage8toQImage(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const Band b = bandOf(band);
    const auto* src = kernelPointer<const quint8>(band, "src");
    auto* dst = kernelPointer<quint32>(band, "dst");
    if (!src || !dst || b.width <= 0)
        return;
    const std::size_t w = std::size_t(b.width);
#ifdef DMX_HAVE_X86
    const bool simd = haveSsse3();
    const bool stream = std::size_t(b.end - b.start) * w * 4 >= (std::size_t(4) << 20);
#else
    const bool simd = false;
#endif
    for (int y = b.start; y < b.end; ++y) {
        const quint8* s = src + std::size_t(y) * w * 3;
        quint32* d = dst + std::size_t(y) * w;
#ifdef DMX_HAVE_X86
        if (simd) {
            if (stream)
                widenRowSsse3<true>(s, d, w);
            else
                widenRowSsse3<false>(s, d, w);
            continue;
        }
#endif
        widenRowScalar(s, d, 0, w);
    }
#ifdef DMX_HAVE_X86
    if (simd && stream)
        _mm_sfence();
#endif
    Q_UNUSED(simd);
}

void kernelLab2Rgb(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const Band bd = bandOf(band);
    const auto* labL = kernelPointer<const float>(band, "lab_l");
    const auto* labA = kernelPointer<const float>(band, "lab_a");
    const auto* labB = kernelPointer<const float>(band, "lab_b");
    const auto* matrix = kernelPointer<const double>(band, "rgb_xyz");
    auto* dst = kernelPointer<quint8>(band, "dst");
    if (!labL || !labA || !labB || !matrix || !dst || bd.width <= 0)
        return;
    const LookupTable& gamma = Color::srgbGammaTable();
    const int w = bd.width;
    // The colour arithmetic a row at a time, then the encoding of whole rows.
    std::vector<float> rgb(std::size_t(w) * 3);
    float* rr = rgb.data();
    float* gg = rr + w;
    float* bb = gg + w;
#ifdef DMX_HAVE_X86
    const bool simd = haveAvx2() && gamma.getSize() == 65536
            && gamma.clipFlags == (LookupTable::ClipBelow | LookupTable::ClipAbove);
#endif
    for (int y = bd.start; y < bd.end; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(w);
        quint8* d = dst + row * 3;
        int x0 = 0;
#ifdef DMX_HAVE_X86
        if (haveAvx2())
            x0 = labToRgbAvx2(labL + row, labA + row, labB + row, matrix, rr, gg, bb, w);
#endif
        for (int x = x0; x < w; ++x) {
            float X, Y, Z;
            Color::labToXyz(labL[row + std::size_t(x)], labA[row + std::size_t(x)], labB[row + std::size_t(x)], X, Y, Z);
            Color::transformByMatrix(X, Y, Z, rr[x], gg[x], bb[x], matrix);
        }
        const float* planes[3] = {rr, gg, bb};
        for (int c = 0; c < 3; ++c) {
            int from = 0;
#ifdef DMX_HAVE_X86
            if (simd)
                from = encodeAvx2(gamma, planes[c], d + c, w);
#endif
            encodeScalar(gamma, planes[c], d + c, from, w);
        }
    }
}

void kernelGetHistogram(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const Band bd = bandOf(band);
    const auto* image = kernelPointer<const Imagefloat>(band, "image");
    const auto* weights = kernelPointer<const float>(band, "lumimulf");
    auto* histogram = kernelPointer<LookupTableCounts>(band, "lut");
    if (!image || !weights || !histogram || bd.width <= 0)
        return;
    const int width = std::min(bd.width, image->width);
    const int end = std::min(bd.end, image->height);
    const auto countRows = [&](quint32* bins) {
        for (int y = std::max(0, bd.start); y < end; ++y) {
            const float* r = image->r[y];
            const float* g = image->g[y];
            const float* b = image->b[y];
            for (int x = 0; x < width; ++x) {
                const float s = g[x] * weights[1] + r[x] * weights[0] + b[x] * weights[2];
                ++bins[std::size_t(histogramBin(s))];
            }
        }
    };
    // A band of fewer pixels than bins counts straight into the shared ones under the lock: a
    // table of its own would be mostly zeros to clear and add (a thumbnail's band is).
    if (qint64(width) * std::max(0, end - std::max(0, bd.start)) < 65536) {
        QMutexLocker locker(&request->mutex);
        if (histogram->getSize() == 65536)
            countRows(histogram->data());
        return;
    }
    std::vector<quint32> counts(65536, 0);
    countRows(counts.data());
    QMutexLocker locker(&request->mutex);
    if (histogram->getSize() != 65536)
        return;
    quint32* bins = histogram->data();
    for (std::size_t i = 0; i < counts.size(); ++i)
        bins[i] += counts[i];
}
