#include "editor/workers/MantiukContrast.h"

#include "editor/kernels/MantiukKernels.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

const float kContrasts[kTransducerSamples] = {
    0.0f, 0.01f, 0.02118f, 0.03183f, 0.042628f, 0.053819f, 0.065556f, 0.07796f, 0.09114f, 0.105203f, 0.120255f,
    0.13641f, 0.153788f, 0.172518f, 0.192739f, 0.214605f, 0.238282f, 0.263952f, 0.291817f, 0.322099f, 0.35504f,
    0.390911f, 0.430009f, 0.472663f, 0.519238f, 0.570138f, 0.625811f, 0.686754f, 0.753519f, 0.82672f, 0.907041f,
    0.995242f, 1.092169f, 1.198767f, 1.31609f, 1.445315f, 1.587756f, 1.744884f, 1.918345f, 2.109983f, 2.321863f,
    2.556306f, 2.815914f, 3.103613f, 3.422694f, 3.776862f, 4.170291f, 4.607686f, 5.094361f, 5.636316f,
    6.240338f, 6.914106f, 7.666321f, 8.506849f, 9.446889f, 10.499164f, 11.678143f, 13.000302f, 14.484414f,
    16.1519f, 18.027222f, 20.138346f, 22.517282f, 25.200712f, 28.230715f, 31.655611f, 35.530968f, 39.92075f,
    44.898685f, 50.54986f, 56.972576f, 64.28059f, 72.60565f, 82.10062f, 92.94302f, 105.339355f, 119.53015f,
    135.79596f, 154.46448f, 175.91908f, 200.6089f, 229.06093f, 261.8945f, 299.83856f, 343.75253f, 394.6513f,
    453.73532f, 522.42706f, 602.41486f, 695.70636f, 804.6931f, 932.22925f, 1081.7277f, 1257.2767f, 1463.7843f,
    1707.1534f, 1994.4988f, 2334.4133f, 2737.2986f, 3215.771f, 3785.17f, 4464.1875f, 5275.6533f, 6247.52f,
    7414.0947f, 8817.591f, 10510.081f
};

struct Responses {
    float values[kTransducerSamples];
    Responses()
    {
        // i / 106 to six decimals.
        for (int i = 0; i < kTransducerSamples; ++i)
            values[i] = float(std::round(double(i) * 1e6 / 106.0) / 1e6);
    }
};

const Responses& responses()
{
    static const Responses table;
    return table;
}

// The first i in 0..105 with v < t[i + 1], or 106 when there is none; the tables rise, so this
// is the upper bound of v among t[1..106].
int segmentOf(const float* t, float v)
{
    // The upper bound by halving without branches (a NaN, never below an entry, gives 106 as
    // the upper bound does): the samples of a picture fall anywhere, so a branch would miss.
    const float* base = t + 1;
    int n = kTransducerSamples - 1;
    while (n > 1) {
        const int half = n / 2;
        base = v < base[half] ? base : base + half;
        n -= half;
    }
    return int(base - (t + 1)) + (v < *base ? 0 : 1);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define DMX_HAVE_AVX2_PATH 1
// t[1..106] and six infinities, so the entries fill whole vectors.
constexpr int kPadded = 112;
struct Padded {
    alignas(32) float values[kPadded];
    explicit Padded(const float* t)
    {
        for (int i = 0; i < kPadded; ++i)
            values[i] = i + 1 < kTransducerSamples ? t[i + 1] : std::numeric_limits<float>::infinity();
    }
};

// The same upper bound as the count of entries v is not below: no chain of dependent steps.
// Past the last entry (v infinite or NaN) the padding counts too, hence the limit.
__attribute__((target("avx2,popcnt"))) int segmentAvx2(const float* padded, float v)
{
    const __m256 value = _mm256_set1_ps(v);
    int n = 0;
    for (int k = 0; k < kPadded; k += 8) {
        const __m256 notBelow = _mm256_cmp_ps(value, _mm256_load_ps(padded + k), _CMP_NLT_UQ);
        n += __builtin_popcount(unsigned(_mm256_movemask_ps(notBelow)));
    }
    return std::min(n, kTransducerSamples - 1);
}

bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return available;
}
#endif

int contrastSegment(float w)
{
#ifdef DMX_HAVE_AVX2_PATH
    if (hasAvx2()) {
        static const Padded padded(kContrasts);
        return segmentAvx2(padded.values, w);
    }
#endif
    return segmentOf(kContrasts, w);
}

int responseSegment(float y)
{
#ifdef DMX_HAVE_AVX2_PATH
    if (hasAvx2()) {
        static const Padded padded(responses().values);
        return segmentAvx2(padded.values, y);
    }
#endif
    return segmentOf(responses().values, y);
}

} // namespace

const float* transducerResponses()
{
    return responses().values;
}

const float* transducerContrasts()
{
    return kContrasts;
}

float contrastToResponse(float p, float g)
{
    const float* R = transducerResponses();
    const float* W = kContrasts;
    const float w = std::pow(10.0f, std::abs(g) * p) - 1.0f;
    float r;
    if (w < W[0]) {
        r = R[0];
    } else {
        const int i = contrastSegment(w);
        r = i >= kTransducerSamples - 1 ? R[kTransducerSamples - 1]
                                        : R[i] + (w - W[i]) / (W[i + 1] - W[i]) * (R[i + 1] - R[i]);
    }
    return g < 0 ? -r : r;
}

float responseToContrast(float q, float r)
{
    const float* R = transducerResponses();
    const float* W = kContrasts;
    const float y = std::abs(r);
    float a;
    if (y < R[0]) {
        a = W[0];
    } else {
        const int i = responseSegment(y);
        a = i >= kTransducerSamples - 1 ? W[kTransducerSamples - 1]
                                        : W[i] + (y - R[i]) / (R[i + 1] - R[i]) * (W[i + 1] - W[i]);
    }
    const float g = std::log(a + 1.0f) * q;
    return r < 0 ? -g : g;
}

void mantiukDownsample(int sw, int sh, const float* src, float* dst)
{
    mantiukHalveRows(sw, sh, src, dst, 0, sh / 2);
}

void mantiukUpsampleArea(int tw, int th, const float* src, float* dst)
{
    mantiukEnlargeAreaRows(tw, th, src, dst, 0, th);
}
