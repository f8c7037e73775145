/*
 * Scores the pixels of float images by contrast, saturation and exposure, and supplies the array
 * arithmetic and the pyramid steps for blending them. Buffers arrive as pointers in the band map
 * and are shared between bands; each kernel checks them, takes its range of rows and returns
 * without writing if something is absent. The raw arrays are packed rows without padding, while
 * the pyramid kernels work on cv::Mat and keep a private ring of filtered rows per call. Weights
 * add into a running sum, so that buffer has to be cleared before the first image. The kernels are
 * reached by the names registered at the end.
 */
#include "editor/kernels/ExposureFusionKernels.h"

#include "editor/kernels/KernelRows.h"

#include <opencv2/core.hpp>

#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_FUSION_AVX2 1
#endif

using namespace KernelRows;

namespace {

using KernelRows::bandInt;
using KernelRows::itemBand;

// Exponents travel as floats and are taken as whole numbers.
int wholeValue(const QVariantMap& band, const char* key)
{
    // The fraction is dropped, so 1.9 acts as 1. An absent key gives 0, and as an exponent that
    // turns its measure into a factor of 1.
    return int(band.value(QLatin1String(key)).toDouble());
}

// Writes one weight per pixel and adds it to the shared sum. Two images must not be weighted into
// the same sum at once, since the addition is a plain read and write.
void kernelCalcsWeights(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const float>(band, "src");
    const auto* contrast = pointer<const float>(band, "contrast");
    auto* weight = pointer<float>(band, "weight");
    auto* sum = pointer<float>(band, "weight_sum");
    const int width = bandInt(band, "width");
    // Pixels lie three floats apart whatever the channel count, so a count above 3 would read into
    // the next pixel.
    const int channels = std::min(bandInt(band, "channels"), 3);
    int start = 0, end = 0;
    if (!src || !contrast || !weight || !sum || width <= 0 || channels <= 0 ||
        !itemBand(band, band.value(QStringLiteral("endN")).toInt(), &start, &end))
        return;
    const int wcon = wholeValue(band, "wcon");
    const int wsat = wholeValue(band, "wsat");
    const int wexp = wholeValue(band, "wexp");
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (qsizetype k = qsizetype(y) * width, last = k + width; k < last; ++k) {
            const float* v = src + k * 3;
            float total = 0.0f;
            float wellexp = 1.0f;
            for (int c = 0; c < channels; ++c) {
                total += v[c];
                // A bell curve around mid exposure, multiplied over the channels: 0.5 scores 1,
                // while 0.1 and 0.9 both give exp(-0.16 / 0.08), about 0.135.
                const float q = (v[c] - 0.5f) * (v[c] - 0.5f) / -0.08f;
                wellexp *= float(std::exp(double(q)));
            }
            const float mean = total / float(channels);
            float ss = 0.0f;
            for (int c = 0; c < channels; ++c)
                ss += (v[c] - mean) * (v[c] - mean);
            // The root of the summed squares, not divided by the channel count. Pixel (1, 0, 0)
            // has mean 1/3 and sum 2/3, giving about 0.816; a grey pixel gives 0.
            const double saturation = std::sqrt(double(ss));
            // The small constant keeps the weight above zero where a measure is 0, as on a grey
            // pixel, so the sum over the images can serve as a divisor.
            const float w = float(std::pow(saturation, wsat) * std::pow(double(contrast[k]), wcon)) *
                                float(std::pow(double(wellexp), wexp)) +
                            1e-12f;
            weight[k] = w;
            sum[k] += w;
        }
        // Cancelling leaves the rows done so far in both buffers; running them again would add
        // their weights to the sum twice.
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Scales all three channels of a pixel by its one weight. It works in place, so a row processed
// twice is weighted twice.
void kernelApplyWeights(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* image = pointer<float>(band, "image");
    const auto* weight = pointer<const float>(band, "weight");
    const int width = bandInt(band, "width");
    int start = 0, end = 0;
    if (!image || !weight || width <= 0 || !itemBand(band, band.value(QStringLiteral("endN")).toInt(), &start, &end))
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        for (qsizetype k = qsizetype(y) * width, last = k + width; k < last; ++k) {
            float* p = image + k * 3;
            p[0] *= weight[k];
            p[1] *= weight[k];
            p[2] *= weight[k];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Combines two float arrays element by element into dst. Add, minus and multiply need dst filled
// beforehand; copy and square overwrite it.
void kernelArrayOperator(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const QString type = band.value(QStringLiteral("type")).toString();
    int op = -1;
    const char* names[] = {"add", "minus", "multiply", "copy", "square"};
    // The position in the name list is the case number in the switch below, so both must change
    // together. An unknown type stays at -1 and is rejected before any row is touched.
    for (int i = 0; i < 5 && op < 0; ++i) {
        if (type == QLatin1String(names[i]))
            op = i;
    }
    const auto* src = pointer<const float>(band, "src");
    auto* dst = pointer<float>(band, "dst");
    // Floats per row. Widening before the multiplication keeps large row offsets out of int range
    // trouble.
    const qsizetype run = qsizetype(bandInt(band, "width")) * bandInt(band, "channels");
    int start = 0, end = 0;
    if (op < 0 || !src || !dst || run <= 0 ||
        !itemBand(band, band.value(QStringLiteral("endN")).toInt(), &start, &end))
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const float* s = src + y * run;
        float* d = dst + y * run;
        switch (op) {
        case 0: for (qsizetype i = 0; i < run; ++i) d[i] += s[i]; break;
        case 1: for (qsizetype i = 0; i < run; ++i) d[i] -= s[i]; break;
        case 2: for (qsizetype i = 0; i < run; ++i) d[i] *= s[i]; break;
        case 3: for (qsizetype i = 0; i < run; ++i) d[i] = s[i]; break;
        // Reached for square alone, as op was checked above. The value is read before the store,
        // so src and dst may be the same array.
        default: for (qsizetype i = 0; i < run; ++i) { const float v = s[i]; d[i] = v * v; } break;
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Scales a three-channel float image in place. An absent value reads as 0 and clears the band's
// rows.
void kernelMultiply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* src = pointer<float>(band, "src");
    const qsizetype run = qsizetype(bandInt(band, "width")) * 3;
    const float value = band.value(QStringLiteral("value")).toFloat();
    int start = 0, end = 0;
    if (!src || run <= 0 || !itemBand(band, band.value(QStringLiteral("endN")).toInt(), &start, &end))
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        float* p = src + y * run;
        for (qsizetype i = 0; i < run; ++i)
            p[i] *= value;
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

bool isFloatPair(const cv::Mat* src, const cv::Mat* dst)
{
    // Equal types also mean equal channel counts, so one count serves both images. The depth check
    // is what permits the ptr<float> row access.
    return src && dst && !src->empty() && !dst->empty() && src->depth() == CV_32F && dst->type() == src->type() &&
           src->dims == 2 && dst->dims == 2;
}

#if defined(DMX_FUSION_AVX2)
bool hasAvx2()
{
    // Asked of the processor once; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) inline __m256 halves(const float* lo, const float* hi)
{
    // Four floats from each address, the first in the low half. With three channels the fourth
    // lane belongs to the next pixel and is ignored.
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

// Two pixels of a three-channel row at a time, one in each 128-bit half, with the sums of the
// four-lane step in its order; pixel x + 3 must still be one the four-lane step may take.
// Returns the x reached.
__attribute__((target("avx2"))) int reducePixelPairsAvx2(const float* s, const char* ahead, float* row, int x,
                                                          int end)
{
    const __m256 six = _mm256_set1_ps(6.0f), four = _mm256_set1_ps(4.0f);
    for (; x + 3 < end; x += 6) {
        // The output has half the columns, so output offset x is centred on source offset 2 * x:
        // output pixel 1 (x = 3) reads around source pixel 2, at float 6.
        const float* c = s + 2 * x;
        // The same position in the row ahead, counted in bytes: 2 * x floats are 8 * x bytes.
        _mm_prefetch(ahead + 8 * x, _MM_HINT_T0);
        const __m256 sum = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(halves(c, c + 6), six),
                                            _mm256_mul_ps(_mm256_add_ps(halves(c - 3, c + 3), halves(c + 3, c + 9)), four)),
                              halves(c - 6, c)),
                halves(c + 6, c + 12));
        _mm_storeu_ps(row + x, _mm256_castps256_ps128(sum));
        // Must follow the low store, whose fourth lane spills into row[x + 3]. This store's own
        // spill is overwritten by the next step or lands in the spare float at the row's end.
        _mm_storeu_ps(row + x + 3, _mm256_extractf128_ps(sum, 1));
    }
    return x;
}

__attribute__((target("avx2"))) inline __m256 columnSum(const float* r0, const float* r1, const float* r2,
                                                         const float* r3, const float* r4, int i)
{
    // The weights 1 4 6 4 1 add up to 16 in each direction. The horizontal pass leaves its sums
    // unscaled, so the division by 16 * 16 = 256 happens once, here.
    const __m256 six = _mm256_set1_ps(6.0f), four = _mm256_set1_ps(4.0f), scale = _mm256_set1_ps(1.0f / 256.0f);
    __m256 t = _mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(r1 + i), _mm256_loadu_ps(r3 + i)), four);
    t = _mm256_add_ps(t, _mm256_mul_ps(_mm256_loadu_ps(r2 + i), six));
    t = _mm256_add_ps(t, _mm256_loadu_ps(r0 + i));
    t = _mm256_add_ps(t, _mm256_loadu_ps(r4 + i));
    return _mm256_mul_ps(t, scale);
}

// The five rows' column sums of the scalar loop, eight at a time; returns the count done.
// `stream` writes past the caches, for a level too large to be read back from them: the
// store then costs no read of the line it fills.
__attribute__((target("avx2"))) int sumRowsAvx2(const float* r0, const float* r1, const float* r2, const float* r3,
                                                const float* r4, float* d, int n, bool stream)
{
    int i = 0;
    if (stream) {
        // Streaming stores fault on an address that is not a multiple of 32, so single values are
        // written up to the first aligned one: 4 of them if the row starts 16 bytes past a
        // boundary.
        for (; i < n && (reinterpret_cast<quintptr>(d + i) & 31) != 0; ++i)
            d[i] = ((r1[i] + r3[i]) * 4 + r2[i] * 6 + r0[i] + r4[i]) * (1.0f / 256.0f);
        for (; i + 8 <= n; i += 8)
            _mm256_stream_ps(d + i, columnSum(r0, r1, r2, r3, r4, i));
        return i;
    }
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(d + i, columnSum(r0, r1, r2, r3, r4, i));
    return i;
}
#endif

// A level at least this large is not in the caches when the next step reads it.
constexpr size_t kStreamedLevelBytes = size_t(32) << 20;

// Output rows a band takes at a time when the bands share a level's rows.
constexpr int kPyramidRowRun = 32;

// A scratch row pitch rounded up to 16 floats.
int ringPitch(int values)
{
    // 16 stays 16 and 17 becomes 32.
    return (values + 15) & ~15;
}

// Halves an image with a separable five-tap filter. Source rows are reduced horizontally into a
// five-slot ring, then output row y is summed from the reduced rows 2y - 2 to 2y + 2. Consecutive
// output rows share three of those five, which the ring saves from being computed again.
void kernelPyramidDown(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    const int* tabL = pointer<const int>(band, "tabL");
    const int* tabR = pointer<const int>(band, "tabR");
    const int* tabM = pointer<const int>(band, "tabM");
    if (!isFloatPair(src, dst) || !tabL || !tabR || !tabM)
        return;
    const int cn = src->channels();
    const int sw = src->cols, sh = src->rows;
    // The tables index a row of the source; a destination wider than half of it would read past it.
    if (dst->cols > (sw + 1) / 2 || dst->rows > (sh + 1) / 2)
        return;
    int start = 0, end = 0;
    if (!itemBand(band, dst->rows, &start, &end))
        return;
    const int dw = dst->cols * cn;
    // Values whose five taps fit in the source row without a border table. For 9 source columns
    // that is 4 pixels: pixel 3 reads columns 4 to 8, but pixel 4 would need column 10.
    const int width0 = std::min((sw - 3) / 2 + 1, dst->cols) * cn;
    // Pixel 0 goes through the left table in any case, so the right table starts at pixel 1 at the
    // earliest.
    const int x0 = std::max(cn, width0);
    // One float more than a row: the three-channel vector step stores four lanes a pixel.
    const int pitch = ringPitch(dw + 1);
    std::vector<float> ring(size_t(pitch) * 5);
    // Row numbers can be negative, -2 for the first output row, so the empty mark has to lie far
    // outside them.
    int stored[5] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
#if defined(__SSE2__)
    // Three channels: a pixel's five taps are four-lane loads that stay inside the source row
    // while the lane past the pixel's last tap does.
    const int vectorEnd = cn == 3 ? std::max(cn, std::min(width0, (3 * sw - 10) / 6 * 3 + 3)) : cn;
#endif

    auto horizontal = [&](int sy) -> const float* {
        // Five consecutive rows fall into five different slots, so the pointers taken for one
        // output row stay valid together. The extra + 5 handles negative rows: -2 goes to slot 3.
        const int slot = ((sy % 5) + 5) % 5;
        float* row = ring.data() + size_t(slot) * pitch;
        if (stored[slot] == sy)
            return row;
        stored[slot] = sy;
        // The ring is keyed by the row number before reflection; here -1 reads row 1 and sh reads
        // row sh - 2.
        const float* s = src->ptr<float>(cv::borderInterpolate(sy, sh, cv::BORDER_REFLECT_101));
        int x = 0;
        for (; x < cn; ++x)
            row[x] = s[tabL[x + cn * 2]] * 6 + (s[tabL[x + cn]] + s[tabL[x + cn * 3]]) * 4 + s[tabL[x]] +
                     s[tabL[x + cn * 4]];
        // A one-pixel-wide output is finished by the left table, and the loops below would have no
        // room for their taps.
        if (x == dw)
            return row;
#if defined(__SSE2__)
        if (cn == 3) {
            // The same sums in the same order as the scalar loop, so the bits agree. The row two
            // below is the next one read: fetched meanwhile, as the hardware's own fetching stops at
            // every page.
            const __m128 six = _mm_set1_ps(6.0f), four = _mm_set1_ps(4.0f);
            const char* ahead = reinterpret_cast<const char*>(
                src->ptr<float>(cv::borderInterpolate(sy + 2, sh, cv::BORDER_REFLECT_101)));
#if defined(DMX_FUSION_AVX2)
            if (hasAvx2())
                x = reducePixelPairsAvx2(s, ahead, row, x, vectorEnd);
#endif
            // For 9 source columns this stops at x = 9: pixel 3 would load floats 24 to 27 of a
            // row holding 27, so the scalar loop takes it.
            for (; x < vectorEnd; x += 3) {
                const float* c = s + 2 * x;
                _mm_prefetch(ahead + 8 * x, _MM_HINT_T0);
                const __m128 sum = _mm_add_ps(
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(c), six),
                                          _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(c - 3), _mm_loadu_ps(c + 3)), four)),
                               _mm_loadu_ps(c - 6)),
                    _mm_loadu_ps(c + 6));
                _mm_storeu_ps(row + x, sum);
            }
        }
#endif
        for (; x < width0; ++x) {
            // The table gives the centre tap; its neighbours lie whole pixels away, cn floats
            // each, so channels never mix.
            const int j = tabM[x];
            row[x] = s[j] * 6 + (s[j - cn] + s[j + cn]) * 4 + s[j - cn * 2] + s[j + cn * 2];
        }
        // At most one pixel is left here. The table holds its five taps as consecutive groups of
        // cn indices, counted from x0.
        for (x = x0; x < dw; ++x) {
            const int m = x - x0;
            row[x] = s[tabR[m + cn * 2]] * 6 + (s[tabR[m + cn]] + s[tabR[m + cn * 3]]) * 4 + s[tabR[m]] +
                     s[tabR[m + cn * 4]];
        }
        return row;
    };

#if defined(DMX_FUSION_AVX2)
    // Decided on the whole level, not the band's share: a three-channel level streams from about
    // 2.8 million pixels.
    const bool stream = dst->total() * dst->elemSize() >= kStreamedLevelBytes;
#endif
    auto rows = [&](int from, int to) {
        for (int y = from; y < to && !worker->isCanceled(); ++y) {
            const float* r0 = horizontal(2 * y - 2);
            const float* r1 = horizontal(2 * y - 1);
            const float* r2 = horizontal(2 * y);
            const float* r3 = horizontal(2 * y + 1);
            const float* r4 = horizontal(2 * y + 2);
            float* d = dst->ptr<float>(y);
            int i = 0;
#if defined(DMX_FUSION_AVX2)
            if (hasAvx2())
                i = sumRowsAvx2(r0, r1, r2, r3, r4, d, dw, stream);
#endif
            // Finishes what the vector form left over, or does the whole row where it is not
            // available.
            for (; i < dw; ++i)
                d[i] = ((r1[i] + r3[i]) * 4 + r2[i] * 6 + r0[i] + r4[i]) * (1.0f / 256.0f);
        }
    };
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    int first = start, last = end;
    if (sharedRowSpan(req, start, end, dst->rows, &first, &last, "startN", "endN")) {
        // Runs taken in turn, so a band held up on a busy machine does not hold up the level;
        // a run restarts the ring, and long runs keep the rows read twice few.
        takeRowRuns(
            last, end - start, worker, [&] { return first + req->rowsTaken.take(kPyramidRowRun); },
            rows, kPyramidRowRun);
    } else {
        // The ring outlives each call, so going row by row for the sake of progress still reuses
        // the shared rows.
        for (int y = start; y < end && !worker->isCanceled(); ++y) {
            rows(y, y + 1);
            worker->stepProgress(1);
        }
    }
#if defined(DMX_FUSION_AVX2)
    // Streaming stores are weakly ordered; the fence makes them visible before anything this
    // thread signals afterwards. The loops above end on cancel instead of returning, so it is
    // reached then too.
    if (stream)
        _mm_sfence();
#endif
}

// Doubles an image with a separable filter: even positions weigh their neighbours 1 6 1, odd ones
// 4 4. Both add up to 8 per direction, hence the 1/64 in the vertical pass. The band counts source
// rows, and source row y fills destination rows 2y and 2y + 1.
void kernelPyramidUp(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* src = pointer<const cv::Mat>(band, "src");
    auto* dst = pointer<cv::Mat>(band, "dst");
    const int* dtab = pointer<const int>(band, "dtab");
    if (!isFloatPair(src, dst) || !dtab)
        return;
    const int cn = src->channels();
    const int sh = src->rows;
    const int ws = src->cols * cn;
    const int dw = dst->cols * cn;
    // Each source row writes two destination rows and columns; a smaller destination is not ours.
    if (dst->cols < 2 * src->cols - 1 || dst->rows < 2 * sh - 1)
        return;
    int start = 0, end = 0;
    if (!itemBand(band, sh, &start, &end))
        return;
    // The last source pixel writes two columns even if the destination has room for one, so the
    // row is sized for twice the source.
    const int pitch = ringPitch(std::max(dw, 2 * ws) + cn);
    std::vector<float> ring(size_t(pitch) * 3);
    int stored[3] = {INT_MIN, INT_MIN, INT_MIN};

    auto horizontal = [&](int sy) -> const float* {
        const int slot = ((sy % 3) + 3) % 3;
        float* row = ring.data() + size_t(slot) * pitch;
        if (stored[slot] == sy)
            return row;
        stored[slot] = sy;
        // Reflecting in doubled coordinates treats the two borders differently: row -1 becomes -2,
        // then 2, and reads row 1, while row sh becomes 2 * sh - 2 and reads the last row again.
        const float* s = src->ptr<float>(cv::borderInterpolate(sy * 2, sh * 2, cv::BORDER_REFLECT_101) / 2);
        // With a single column there is no neighbour to read, so it takes the full weight of 8 in
        // both output columns.
        if (ws == cn) {
            for (int k = 0; k < cn; ++k)
                row[k] = row[k + cn] = s[k] * 8;
            return row;
        }
        // The left edge mirrors its neighbour and the right edge repeats itself. For one channel
        // holding 10 and 20, with table entries 0 and 2, the row becomes 100, 120, 150, 160, or
        // 12.5, 15, 18.75, 20 once divided by 8.
        for (int k = 0; k < cn; ++k) {
            int dx = dtab[k];
            row[dx] = s[k] * 6 + s[k + cn] * 2;
            row[dx + cn] = (s[k] + s[k + cn]) * 4;
            const int j = ws - cn + k;
            dx = dtab[j];
            row[dx] = s[j - cn] + s[j] * 7;
            row[dx + cn] = s[j] * 8;
            // A destination one column wider than double repeats the last value there.
            if (dw > ws * 2)
                row[(dst->cols - 1) * cn + k] = row[dx + cn];
        }
        for (int k = cn; k < ws - cn; ++k) {
            const int dx = dtab[k];
            row[dx] = s[k - cn] + s[k] * 6 + s[k + cn];
            row[dx + cn] = (s[k] + s[k + cn]) * 4;
        }
        return row;
    };

    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const float* r0 = horizontal(y - 1);
        const float* r1 = horizontal(y);
        const float* r2 = horizontal(y + 1);
        float* d0 = dst->ptr<float>(2 * y);
        // With 3 source rows and 5 destination rows, the last odd row would be 5 and is clamped to
        // 4, the even row of the same step.
        float* d1 = dst->ptr<float>(std::min(2 * y + 1, dst->rows - 1));
        for (int i = 0; i < dw; ++i) {
            const float t1 = (r1[i] + r2[i]) * 4 * (1.0f / 64.0f);
            const float t0 = (r1[i] * 6 + r0[i] + r2[i]) * (1.0f / 64.0f);
            // The odd value is stored first, so that when both pointers name the same row the even
            // value stays.
            d1[i] = t1;
            d0[i] = t0;
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Converts packed three-channel rows between floats and bytes without rescaling: byte 255 becomes
// 255.0, not 1.0.
void kernelArrayConvert(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int stype = bandInt(band, "stype");
    const int dtype = bandInt(band, "dtype");
    const void* src = pointer<const void>(band, "src");
    void* dst = pointer<void>(band, "dst");
    const qsizetype run = qsizetype(bandInt(band, "width")) * bandInt(band, "channels");
    int start = 0, end = 0;
    if (!src || !dst || run <= 0 || !itemBand(band, band.value(QStringLiteral("endN")).toInt(), &start, &end))
        return;
    const bool toBytes = stype == CV_32FC3 && dtype == CV_8UC3;
    const bool toFloats = stype == CV_8UC3 && dtype == CV_32FC3;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // Other type pairs write nothing, though their progress range has been set.
    if (!toBytes && !toFloats)
        return;
    for (int y = start; y < end; ++y) {
        if (toBytes) {
            // Offsets are applied after the cast, so the same run counts floats on one side and
            // bytes on the other.
            const float* s = static_cast<const float*>(src) + y * run;
            uchar* d = static_cast<uchar*>(dst) + y * run;
            // Values outside 0..255 saturate rather than wrap.
            for (qsizetype i = 0; i < run; ++i)
                d[i] = uchar(truncByte(s[i]));
        } else {
            const uchar* s = static_cast<const uchar*>(src) + y * run;
            float* d = static_cast<float*>(dst) + y * run;
            for (qsizetype i = 0; i < run; ++i)
                d[i] = float(s[i]);
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

} // namespace

// The names are the lookup keys for these kernels, so they must match what callers request.
// Inserting a name that is already present replaces its entry.
void registerExposureFusionKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"HDRCalcsWeights", kernelCalcsWeights}, {"HDRApplyWeights", kernelApplyWeights},
        {"HDRArrayOperator", kernelArrayOperator}, {"HDRMultiply", kernelMultiply},
        {"HDRPyramidDown", kernelPyramidDown},     {"HDRPyramidUp", kernelPyramidUp},
        {"HDRArrayConvert", kernelArrayConvert},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
