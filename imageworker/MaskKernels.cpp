#include "imageworker/MaskKernels.h"

#include "imageworker/ImagePointer.h"

#include <QImage>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

struct MaskWeights {
    double source[256];
    double filtered[256];
};

// The filter kernel's source weight is formed in single precision and only then widened, so the
// results match the stored projects made with that arithmetic to the last level; the image
// worker's kernel takes it in doubles.
const MaskWeights& maskWeights(bool doubles)
{
    static const auto make = [](bool exact) {
        MaskWeights w{};
        for (int m = 0; m < 256; ++m) {
            w.source[m] = exact ? (255 - m) / 255.0 : double(float(255 - m) / 255.0f);
            w.filtered[m] = 1.0 - w.source[m];
        }
        return w;
    };
    static const MaskWeights widened = make(false), exact = make(true);
    return doubles ? exact : widened;
}

#ifdef __SSE2__
// The same arithmetic two channels at a time: packed doubles round exactly as scalar ones, and
// without fused multiply-add the products and sums are the scalar ones bit for bit. half is 0
// (truncate) or 0.5 (nearest, halves upward: the sums are never negative).
inline quint32 mix(quint32 s, quint32 f, double ws, double wf, double half)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i s32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s)), zero), zero);
    const __m128i f32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(f)), zero), zero);
    const __m128d vws = _mm_set1_pd(ws);
    const __m128d vwf = _mm_set1_pd(wf);
    const __m128d vhalf = _mm_set1_pd(half);
    // Channels b, g in the low pair, r, a in the high pair.
    const __m128d lo = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(f32), vwf), _mm_mul_pd(_mm_cvtepi32_pd(s32), vws)),
                                  vhalf);
    const __m128d hi = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(f32, 8)), vwf),
                                             _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(s32, 8)), vws)),
                                  vhalf);
    const __m128i c32 = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
    // Colours at most the alpha: the alpha itself is min(a, a).
    const __m128i c16 = _mm_packs_epi32(c32, zero);
    const __m128i clamped = _mm_min_epi16(c16, _mm_shufflelo_epi16(c16, _MM_SHUFFLE(3, 3, 3, 3)));
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(clamped, zero)));
}
#else
inline quint32 mix(quint32 s, quint32 f, double ws, double wf, double half)
{
    const auto channel = [&](int shift) {
        return quint32(double((f >> shift) & 0xff) * wf + double((s >> shift) & 0xff) * ws + half);
    };
    const quint32 a = channel(24);
    const quint32 r = std::min(channel(16), a);
    const quint32 g = std::min(channel(8), a);
    const quint32 b = std::min(channel(0), a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}
#endif

bool usable(const QImage* image, int width, int height)
{
    return image && image->width() == width && image->height() == height && image->depth() == 32;
}

} // namespace

void maskBlendRow(const quint32* source, const quint32* filtered, quint32* dst, int width, bool inverted,
                  MaskMix rule)
{
    const bool nearest = rule == MaskMix::Nearest;
    const MaskWeights& w = maskWeights(nearest);
    const double half = nearest ? 0.5 : 0.0;
    const quint32 flip = inverted ? 255u : 0u;
    for (int x = 0; x < width; ++x) {
        const quint32 m = (dst[x] >> 24) ^ flip;
        if (m == 0)
            dst[x] = source[x];
        else if (m == 255)
            dst[x] = filtered[x];
        else
            dst[x] = mix(source[x], filtered[x], w.source[m], w.filtered[m], half);
    }
}

void imageKernelMaskBlend(const QVariantMap& parameters)
{
    const QImage* source = imagePointerValue(parameters.value(QStringLiteral("src")));
    const QImage* mask = imagePointerValue(parameters.value(QStringLiteral("dst")));
    const QImage* filtered = imagePointerValue(parameters.value(QStringLiteral("filterImagePtr")));
    const int width = parameters.value(QStringLiteral("width")).toInt();
    const int height = parameters.value(QStringLiteral("height")).toInt();
    if (!usable(source, width, height) || !usable(mask, width, height) || !usable(filtered, width, height))
        return;
    const bool inverted = parameters.value(QStringLiteral("inverted"), false).toBool();
    const int start = std::max(0, parameters.value(QStringLiteral("startN")).toInt());
    const int end = std::min(height, parameters.value(QStringLiteral("endN")).toInt());
    // The bands share the mask image: scanLine() would detach it from every band thread at once.
    // The caller hands over an image no one else holds, so writing its bits in place is sound.
    for (int y = start; y < end; ++y)
        maskBlendRow(reinterpret_cast<const quint32*>(source->constScanLine(y)),
                     reinterpret_cast<const quint32*>(filtered->constScanLine(y)),
                     reinterpret_cast<quint32*>(const_cast<uchar*>(mask->constScanLine(y))), width, inverted,
                     MaskMix::Nearest);
}
