#include "editor/kernels/LensDistortionKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"

#include <cmath>
#include <limits>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_LENS_AVX2 1
#endif

namespace {

// atan(k) / k, the profile's factor on the distance from the centre.
inline double profile(double k)
{
    return k == 0.0 ? 1.0 : std::atan(k) / k;
}

// r / R; a frame too small to have a radius has every pixel at its centre.
inline double relative(double r, double radius)
{
    return radius > 0.0 ? r / radius : 0.0;
}

// Written so that a NaN position counts as outside.
inline bool inside(double x, double y, int width, int height)
{
    return x >= 0.0 && x <= double(width - 1) && y >= 0.0 && y <= double(height - 1);
}

// One row of the lens mapping: the profile factor g of each column, and the sampling points
// inside the picture it gives.
struct LensRow {
    double cx, cy, dy, scaleX, scaleY;
    int width, height;
    const double* g;
    float* xs;
    float* ys;
    int* at;
};

// The points of columns from..to inside the picture, appended at count; returns the new count.
int lensPoints(const LensRow& row, int from, int to, int count)
{
    for (int x = from; x < to; ++x) {
        const double g = row.g[x];
        const double dx = x - row.cx;
        const double sx = g * dx * row.scaleX + row.cx, sy = g * row.dy * row.scaleY + row.cy;
        if (!inside(sx, sy, row.width, row.height))
            continue;
        row.xs[count] = float(sx);
        row.ys[count] = float(sy);
        row.at[count] = x;
        ++count;
    }
    return count;
}

#if defined(DMX_LENS_AVX2)
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// lensPoints four columns at a time from column 0, with the same operations in the same order;
// returns the first column left over and the count in *count.
__attribute__((target("avx2"))) int lensPointsAvx2(const LensRow& row, int columns, int* count)
{
    const __m256d cx = _mm256_set1_pd(row.cx), cy = _mm256_set1_pd(row.cy), scaleX = _mm256_set1_pd(row.scaleX);
    const __m256d dy = _mm256_set1_pd(row.dy), scaleY = _mm256_set1_pd(row.scaleY);
    const __m256d right = _mm256_set1_pd(double(row.width - 1)), bottom = _mm256_set1_pd(double(row.height - 1));
    const __m256d zero = _mm256_setzero_pd();
    int n = *count, x = 0;
    for (; x + 4 <= columns; x += 4) {
        const __m256d g = _mm256_loadu_pd(row.g + x);
        const __m256d dx = _mm256_sub_pd(_mm256_cvtepi32_pd(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), cx);
        const __m256d sx = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(g, dx), scaleX), cx);
        const __m256d sy = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(g, dy), scaleY), cy);
        const __m256d in = _mm256_and_pd(
                _mm256_and_pd(_mm256_cmp_pd(sx, zero, _CMP_GE_OQ), _mm256_cmp_pd(sx, right, _CMP_LE_OQ)),
                _mm256_and_pd(_mm256_cmp_pd(sy, zero, _CMP_GE_OQ), _mm256_cmp_pd(sy, bottom, _CMP_LE_OQ)));
        const int mask = _mm256_movemask_pd(in);
        if (mask == 0)
            continue;
        const __m128 fx = _mm256_cvtpd_ps(sx), fy = _mm256_cvtpd_ps(sy);
        if (mask == 0xf) {
            _mm_storeu_ps(row.xs + n, fx);
            _mm_storeu_ps(row.ys + n, fy);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row.at + n), _mm_setr_epi32(x, x + 1, x + 2, x + 3));
            n += 4;
            continue;
        }
        alignas(16) float lx[4], ly[4];
        _mm_store_ps(lx, fx);
        _mm_store_ps(ly, fy);
        for (int i = 0; i < 4; ++i) {
            if (mask & (1 << i)) {
                row.xs[n] = lx[i];
                row.ys[n] = ly[i];
                row.at[n] = x + i;
                ++n;
            }
        }
    }
    *count = n;
    return x;
}
#endif

} // namespace

void lensFitScale(int width, int height, double* scaleX, double* scaleY, double s, bool fitCorners)
{
    const int cx = width / 2, cy = height / 2;
    const double radius = std::sqrt(double(cx) * cx + double(cy) * cy);
    auto g = [&](double r) {
        const double k = s > 0 ? (1.0 - relative(r, radius)) * s * 0.5 + 1.0 : relative(r, radius) * s;
        return profile(k);
    };
    if ((fitCorners && s > 0) || (!fitCorners && s < 0)) {
        const double gc = g(radius);
        *scaleX = width / (width - 2.0 * (cx - gc * cx));
        *scaleY = height / (height - 2.0 * (cy - gc * cy));
    } else {
        const double gx = g(cx), gy = g(cy);
        *scaleX = width / (width - 2.0 * (cx - gx * cx - 1.0));
        *scaleY = height / (height - 2.0 * (cy - gy * cy - 1.0));
    }
}

void kernelColorAberration(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int blueYellow = band.value(QStringLiteral("blueyellow")).toInt();
    const int redCyan = band.value(QStringLiteral("redcyan")).toInt();
    if (blueYellow == 0 && redCyan == 0)
        return;
    const double a = blueYellow != 0 ? -blueYellow / 400.0 : redCyan / 400.0;
    const bool greenMoves = blueYellow == 0;
    int start = 0, end = 0;
    if (!KernelRows::rowBand(req, band, &start, &end) || req->srcWidth <= 0)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const int columns = KernelRows::rowWidth(req);
    double scaleX = 1, scaleY = 1;
    lensFitScale(w, h, &scaleX, &scaleY, a < 0 ? a + 1 : a, true);
    const int cx = w / 2, cy = h / 2;
    const double radius = std::sqrt(double(cx) * cx + double(cy) * cy);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const int dy = y - cy;
        for (int x = 0; x < columns; ++x) {
            const quint32 p = in[x];
            const int dx = x - cx;
            const double r = std::sqrt(double(dy) * dy + double(dx) * dx);
            if (r > radius) {
                out[x] = p;
                continue;
            }
            const double g = profile((1.0 - relative(r, radius)) * a * 0.5 + 1.0);
            const double sx = g * dx * scaleX + cx, sy = g * dy * scaleY + cy;
            if (!inside(sx, sy, w, h)) {
                out[x] = p;
                continue;
            }
            const quint32 q = sampleBicubic(src, w, h, float(sx), float(sy), 0, 0);
            out[x] = KernelRows::argbLimited(KernelRows::alpha(p), KernelRows::red(p),
                                             greenMoves ? KernelRows::green(q) : KernelRows::green(p),
                                             KernelRows::blue(q));
        }
    });
}

void kernelDistortion(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!KernelRows::rowBand(req, band, &start, &end) || req->srcWidth <= 0)
        return;
    double m = band.value(QStringLiteral("multiply")).toDouble();
    if (m == 0)
        m = 1;
    const double b = double(float(band.value(QStringLiteral("amount")).toInt()) / 100.0f) * m * 4;
    const bool crop = band.value(QStringLiteral("crop")).toBool();
    const int w = req->srcWidth, h = req->srcHeight;
    const int columns = KernelRows::rowWidth(req);
    if (b == 0) {
        // No strength is no lens: the picture stays as it is.
        KernelRows::forEachRow(req, start, end, worker,
                               [&](int, const quint32* in, quint32* out) { std::copy_n(in, columns, out); });
        return;
    }
    double scaleX = 1, scaleY = 1;
    lensFitScale(w, h, &scaleX, &scaleY, b, crop);
    const double cx = w * 0.5, cy = h * 0.5;
    const double radius = std::sqrt(cy * cy + cx * cx);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    // The profile depends on dx * dx only, and column w - x has dx negated exactly (cx is w / 2),
    // so each row computes it for the columns from the centre to w and the left half reads it
    // mirrored: half the arctangents, the same bits.
    const int half = (w + 1) / 2;
    std::vector<double> factor(size_t(w) + 1);
    const size_t n = size_t(columns);
    std::vector<double> rowFactor(n);
    std::vector<float> xs(n), ys(n);
    std::vector<int> at(n);
    std::vector<quint32> samples(n);
    const double noFactor = std::numeric_limits<double>::quiet_NaN();
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        const double dy = y - cy;
        for (int x = half; x <= w; ++x) {
            const double dx = x - cx;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Outside the circle the pixel stays unwritten: a NaN position is never inside.
            if (r > radius) {
                factor[size_t(x)] = noFactor;
                continue;
            }
            const double k = b < 0 ? relative(r, radius) * b : (1.0 - relative(r, radius)) * b * 0.5 + 1.0;
            factor[size_t(x)] = profile(k);
        }
        for (int x = 0; x < columns; ++x)
            rowFactor[size_t(x)] = factor[size_t(x >= half ? x : w - x)];
        // The points inside the picture, sampled in one pass.
        const LensRow row{cx, cy, dy, scaleX, scaleY, w, h, rowFactor.data(), xs.data(), ys.data(), at.data()};
        int count = 0, done = 0;
#if defined(DMX_LENS_AVX2)
        if (hasAvx2())
            done = lensPointsAvx2(row, columns, &count);
#endif
        count = lensPoints(row, done, columns, count);
        sampleBicubicPoints(src, w, h, xs.data(), ys.data(), count, 0, 0, samples.data());
        for (int i = 0; i < count; ++i)
            out[at[size_t(i)]] = KernelRows::clampToAlpha(samples[size_t(i)]);
    });
}
