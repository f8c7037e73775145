#include "editor/kernels/LabDistanceKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/ColorSpaceKernels.h"
#include "editor/kernels/KernelRows.h"

#include <cmath>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DMX_LABDISTANCE_AVX2 1
#else
#define DMX_LABDISTANCE_AVX2 0
#endif

using namespace KernelRows;

void kernelLabDistance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    const auto* lab = pointer<const float>(band, "labTable");
    auto* distances = pointer<float>(band, "dTable");
    if (!lab || !distances || !rows(req, band, false, &start, &end))
        return;
    const int type = band.value(QStringLiteral("type")).toInt();
    const quint32 colour = band.value(QStringLiteral("color")).toUInt();
    float L0, a0, b0;
    ColorUtil::rgbToLab(red(colour), green(colour), blue(colour), &L0, &a0, &b0);
    const int w = req->srcWidth;
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32*) {
        const qsizetype first = qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float* p = lab + (first + x) * 3;
            // The reference is the first triple: CIE94 and CMC weight by its chroma.
            distances[first + x] = float(std::fabs(ColorUtil::deltaE(type, L0, a0, b0, p[0], p[1], p[2])));
        }
    });
}

namespace {

#if DMX_LABDISTANCE_AVX2
bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// The CIE76 distance of four triples at a time in double precision, in deltaE76's order of
// operations; returns the pixels done.
__attribute__((target("avx2"))) int distance76Avx2(const float* lab, int width, const LabFloodPass& pass, float* out)
{
    const __m256d L0 = _mm256_set1_pd(double(pass.L0)), a0 = _mm256_set1_pd(double(pass.a0)),
                  b0 = _mm256_set1_pd(double(pass.b0));
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const float* p = lab + 3 * x;
        const __m256d dL = _mm256_sub_pd(L0, _mm256_cvtps_pd(_mm_setr_ps(p[0], p[3], p[6], p[9])));
        const __m256d da = _mm256_sub_pd(a0, _mm256_cvtps_pd(_mm_setr_ps(p[1], p[4], p[7], p[10])));
        const __m256d db = _mm256_sub_pd(b0, _mm256_cvtps_pd(_mm_setr_ps(p[2], p[5], p[8], p[11])));
        const __m256d sum =
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dL, dL), _mm256_mul_pd(da, da)), _mm256_mul_pd(db, db));
        _mm_storeu_ps(out + x, _mm_and_ps(_mm256_cvtpd_ps(_mm256_sqrt_pd(sum)), magnitude));
    }
    return x;
}
#endif

void distanceRow(const float* lab, int width, const LabFloodPass& pass, float* out)
{
    int x = 0;
    if (pass.type != ColorUtil::DeltaE94 && pass.type != ColorUtil::DeltaE2000 && pass.type != ColorUtil::DeltaECmc) {
#if DMX_LABDISTANCE_AVX2
        if (hasAvx2())
            x = distance76Avx2(lab, width, pass, out);
#endif
    }
    for (; x < width; ++x) {
        const float* p = lab + 3 * x;
        out[x] = float(std::fabs(ColorUtil::deltaE(pass.type, pass.L0, pass.a0, pass.b0, p[0], p[1], p[2])));
    }
}

// One row; labRow and distance are scratch rows of the picture's width.
void floodPassRow(const LabFloodPass& pass, int y, float* labRow, float* distance)
{
    const int w = pass.width;
    const float* lab = pass.lab ? pass.lab + qsizetype(y) * w * 3 : labRow;
    if (!pass.lab)
        rgbRowToLab(reinterpret_cast<const quint32*>(pass.pixels + y * pass.pixelStride), labRow, w);
    float* d = pass.distances ? pass.distances + qsizetype(y) * w : distance;
    distanceRow(lab, w, pass, d);
    const uchar* m = pass.mask + y * pass.maskStride;
    uchar* f = pass.flags + qsizetype(y) * w;
    const float upperF = float(pass.upper);
    const double upper = pass.upper;
    for (int x = 0; x < w; ++x) {
        const bool in = m[x] != 0;
        f[x] = uchar((in && d[x] < upperF ? LabFloodPass::kFloodPassFloat : 0)
                     | (in && double(d[x]) < upper ? LabFloodPass::kFloodPassDouble : 0));
    }
}

} // namespace

void labFloodPassRows(const LabFloodPass& pass, int start, int end)
{
    std::vector<float> scratch(size_t(pass.width) * 4);
    for (int y = std::max(0, start); y < std::min(end, pass.height); ++y)
        floodPassRow(pass, y, scratch.data(), scratch.data() + 3 * pass.width);
}

void kernelLabFloodPass(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* pass = pointer<const LabFloodPass>(band, "floodPass");
    if (!pass || !pass->flags || !pass->mask || (!pass->lab && !pass->pixels) || pass->width <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), pass->height);
    std::vector<float> scratch(size_t(pass->width) * 4);
    forEachRowIndex(req, start, end, worker, [&](int y) {
        floodPassRow(*pass, y, scratch.data(), scratch.data() + 3 * pass->width);
    });
}
