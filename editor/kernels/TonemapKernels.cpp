/*
 * Supplies the steps of tone mapping as band kernels: split pixels into float planes, measure
 * luminance, derive a new level, scale the colours by it and write pixels back. Data passes
 * between steps through caller-owned planes named in the band map, packed at one image width per
 * row. Measuring kernels merge into shared totals under the worker's mutex, so the totals are
 * complete only when every band has finished, and later steps take them as plain numbers. The
 * Drago step uses SIMD where it can and finishes each row with scalar code.
 */
#include "editor/kernels/TonemapKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/KernelRows.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <sleef.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Only the functions marked with a target attribute are compiled for AVX2, so the rest of the
// program can still run on processors without it.
#define DMX_TONEMAP_AVX2 1
#if !defined(__AVX__)
// sleef.h declares its eight-lane functions only where the whole build targets AVX. They take
// their vectors in AVX registers, which clang wants said on the declaration too.
extern "C" {
__attribute__((target("avx2,fma"))) __m256 Sleef_logf8_u35avx2(__m256);
__attribute__((target("avx2,fma"))) __m256 Sleef_expf8_u10avx2(__m256);
}
#endif
#endif

namespace {

using KernelRows::itemBand;

#if defined(DMX_TONEMAP_AVX2)
// SLEEF's AVX2 functions use FMA as well.
bool hasAvx2Fma()
{
    // Tested once and kept; the initialisation of a local static is thread-safe, so bands may ask
    // at the same time.
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

// The Drago level of eight pixels at a time from i while i + 8 <= last; returns where it stopped.
__attribute__((target("avx2,fma"))) qsizetype dragoLevelAvx2(const float* gray, float* level, qsizetype i,
                                                              qsizetype last, float avlum, float biasp, float divider,
                                                              float logmaxlum)
{
    // May be called only after hasAvx2Fma() returned true, as other processors would stop on an
    // illegal instruction. The index is absolute within the plane, not relative to the row.
    const __m256 av = _mm256_set1_ps(avlum), one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    const __m256 eight = _mm256_set1_ps(8.0f), zero = _mm256_setzero_ps();
    const __m256 logMax = _mm256_set1_ps(logmaxlum), bias = _mm256_set1_ps(biasp), div = _mm256_set1_ps(divider);
    for (; i + 8 <= last; i += 8) {
        const __m256 yn = _mm256_div_ps(_mm256_loadu_ps(gray + i), av);
        const __m256 numerator = Sleef_logf8_u35avx2(_mm256_add_ps(yn, one));
        // exp((ln yn - logmaxlum) * biasp) is a power written through logarithms: yn over the
        // maximum, raised to biasp.
        const __m256 power =
            Sleef_expf8_u10avx2(_mm256_mul_ps(_mm256_sub_ps(Sleef_logf8_u35avx2(yn), logMax), bias));
        const __m256 denominator =
            _mm256_mul_ps(Sleef_logf8_u35avx2(_mm256_add_ps(_mm256_mul_ps(power, eight), two)), div);
        const __m256 lit = _mm256_cmp_ps(yn, zero, _CMP_GT_OQ);
        // Lanes that are zero, negative or NaN have computed garbage by now; the all-zero mask
        // turns them into 0.0.
        _mm256_storeu_ps(level + i, _mm256_and_ps(_mm256_div_ps(numerator, denominator), lit));
    }
    return i;
}
#endif

using KernelRows::pointer;

// Source rows of an image kernel; the destination is optional.
bool sourceRows(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), req->srcHeight);
    // Does not look at the destination, so kernels that write pixels check their rows with
    // KernelRows::rows() instead.
    return *start < *end && req->srcBits && req->srcWidth > 0;
}

const quint32* sourceRow(const FilterThreadWorkerReq* req, int y)
{
    // Steps in bytes, since a row may be padded; the cast keeps the product from overflowing an
    // int.
    return reinterpret_cast<const quint32*>(req->srcBits + qsizetype(y) * req->srcBytesPerLine);
}

quint32* destinationRow(const FilterThreadWorkerReq* req, int y)
{
    return reinterpret_cast<quint32*>(req->dstBits + qsizetype(y) * req->dstBytesPerLine);
}

int planeWidth(const QVariantMap& band)
{
    // A missing width reads as 0, which the plane kernels refuse together with negative ones.
    return band.value(QStringLiteral("width")).toInt();
}

// Index into a 256-entry table from a value in 0..1; NaN and values outside stay inside the table.
inline int tableIndex(float v)
{
    const float x = v * 255.0f + 0.5f;
    // Written as a negation so that NaN, which fails every comparison, takes this branch before
    // the int conversion. A value of 0.5 gives entry 128.
    if (!(x >= 1.0f))
        return 0;
    return x >= 255.0f ? 255 : int(x);
}

// round(v * 255) into a byte: below 1 gives 0 (NaN too), above 255 gives 255.
inline int planeByte(float v)
{
    const float x = v * 255.0f;
    // The same negated test for NaN. From 0.5 upwards the value rounds up, so 127.5 becomes 128.
    if (!(x >= 0.5f))
        return 0;
    return x >= 254.5f ? 255 : int(x + 0.5f);
}

// f is the share of c: s = 100, c = 200 and f = 0.25 give 125.
inline int blendByte(int s, int c, double f)
{
    return KernelRows::roundByte(s * (1.0 - f) + c * f);
}

// Weight of a hue window: x in 1..64 rises to 1 at 35 and falls back to 0 at 65, scaled by the
// saturation.
inline double windowWeight(int x, int saturation)
{
    if (x < 1 || x > 64)
        return 0;
    // At full saturation x = 35 weighs 1, while x = 64 weighs only 1/30.
    return (x <= 35 ? x / 35.0 : (65 - x) / 30.0) * saturation / 255.0;
}

// Turns a window weight into the percentage of the tone-mapped change to keep: 0.25 keeps 50, and
// 0.5 or more keeps nothing.
inline int keepFactor(double w)
{
    return 100 - std::min(int(w * 200.0), 100);
}

// Takes the alpha from the source pixel s; only translucent pixels need the limited form, as 255
// is no restriction on a byte.
inline quint32 finishPixel(quint32 s, int r, int g, int b)
{
    const int a = KernelRows::alpha(s);
    if (a == 255)
        return KernelRows::argb(255, r, g, b);
    return KernelRows::argbLimited(a, r, g, b);
}

// Splits pixels into three colour planes through powbuf and a grey plane through div255. Both
// tables are indexed by a channel byte and need 256 entries.
void kernelTonemapChannels(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    float* gray = pointer<float>(band, "gray");
    const float* div255 = pointer<float>(band, "div255");
    const float* powbuf = pointer<float>(band, "powbuf");
    if (!sourceRows(req, band, &start, &end) || !red || !green || !blue || !gray || !div255 || !powbuf)
        return;
    const int w = req->srcWidth;
    KernelRows::forEachItem(start, end, worker, req, true, [&](int y) {
        const quint32* in = sourceRow(req, y);
        const qsizetype o = qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const int r = KernelRows::red(in[x]), g = KernelRows::green(in[x]), b = KernelRows::blue(in[x]);
            red[o + x] = powbuf[r];
            green[o + x] = powbuf[g];
            blue[o + x] = powbuf[b];
            // The grey uses div255, not powbuf, so the curve applied to the colours does not
            // affect the luminance.
            gray[o + x] = 0.299f * div255[r] + 0.587f * div255[g] + 0.114f * div255[b];
        }
    });
}

void kernelTonemapTransformGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    float* gray = pointer<float>(band, "gray");
    if (!sourceRows(req, band, &start, &end) || !gray)
        return;
    const int w = req->srcWidth;
    KernelRows::forEachItem(start, end, worker, req, true, [&](int y) {
        const quint32* in = sourceRow(req, y);
        float* out = gray + qsizetype(y) * w;
        // The factors are 0.299, 0.587 and 0.114 divided by 255, which saves a table: white gives
        // 1.
        for (int x = 0; x < w; ++x)
            out[x] = float(KernelRows::red(in[x])) * 0.001172549f + float(KernelRows::green(in[x])) * 0.0023019607f +
                     float(KernelRows::blue(in[x])) * 0.00044705882f;
    });
}

// Gathers the range of the grey plane and a sum of table logarithms. avlum receives that sum, not
// a mean, so dividing by the pixel count is left to the caller.
void kernelTonemapLuminance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* gray = pointer<float>(band, "gray");
    float* maxlum = pointer<float>(band, "maxlum");
    float* minlum = pointer<float>(band, "minlum");
    float* avlum = pointer<float>(band, "avlum");
    const float* logbuf = pointer<float>(band, "logbuf");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    // INT_MAX is passed as the limit because only the width is known here; the band itself must
    // stay within the plane.
    if (!gray || !maxlum || !minlum || !avlum || !logbuf || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    // The range starts at 0, not at the first sample, so for a luminance plane lo stays 0.
    float lo = 0, hi = 0, sum = 0;
    KernelRows::forEachItem(start, end, worker, req, false, [&](int y) {
        const float* row = gray + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float v = row[x];
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
            sum += logbuf[tableIndex(v)];
        }
    });
    // Bands add to the shared values in whatever order they finish, so the caller has to
    // initialise all three beforehand, and the last digits of the float sum may vary.
    QMutexLocker lock(worker->sharedMutex());
    *minlum = std::fmin(lo, *minlum);
    *maxlum = std::fmax(hi, *maxlum);
    *avlum += sum;
}

void kernelTonemapMinmax(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* gray = pointer<float>(band, "gray");
    float* minlum = pointer<float>(band, "minlum");
    float* maxlum = pointer<float>(band, "maxlum");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!gray || !minlum || !maxlum || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    // Starts from the band's first sample, so a plane whose darkest value is above 0 reports that
    // value. The read relies on itemBand() having refused an empty band.
    float lo = gray[qsizetype(start) * w], hi = lo;
    KernelRows::forEachItem(start, end, worker, req, false, [&](int y) {
        const float* row = gray + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const float v = row[x];
            if (v < lo)
                lo = v;
            if (v > hi)
                hi = v;
        }
    });
    QMutexLocker lock(worker->sharedMutex());
    *minlum = std::fmin(*minlum, lo);
    *maxlum = std::fmax(*maxlum, hi);
}

// Stretches the plane in place to 0..1. The limits arrive as plain floats, so the bands that
// measure them must all have finished first.
void kernelTonemapNormalizeLum(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* gray = pointer<float>(band, "gray");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!gray || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float lo = band.value(QStringLiteral("minlum")).toFloat();
    const float hi = band.value(QStringLiteral("maxlum")).toFloat();
    const float range = hi - lo;
    // A flat plane has no range to stretch: it becomes zeros instead of 0 / 0.
    const bool flat = !(range > 0.0f) || !std::isfinite(range);
    // With limits 0.2 and 0.7, a sample of 0.45 becomes 0.5.
    KernelRows::forEachItem(start, end, worker, req, true, [&](int y) {
        float* row = gray + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = flat ? 0.0f : (row[x] - lo) / range;
    });
}

// Gives each pixel its new level by multiplying all three channels by level / gray, which keeps
// their ratios. gray must still be the luminance that level was computed from.
void kernelTonemapScale(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* level = pointer<float>(band, "level");
    const float* gray = pointer<float>(band, "gray");
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!level || !gray || !red || !green || !blue || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    KernelRows::forEachItem(start, end, worker, req, false, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            // Gray 0.25 with level 0.5 doubles the channels, so (0.1, 0.2, 0.4) becomes (0.2, 0.4,
            // 0.8). A gray of 0 makes the pixel black instead of dividing by zero.
            const float factor = gray[i] != 0.0f ? level[i] / gray[i] : 0.0f;
            red[i] *= factor;
            green[i] *= factor;
            blue[i] *= factor;
        }
    });
}

// Writes the planes back as pixels, mixed with the source by amount, and optionally returns skin
// and blue tones towards their source colour.
void kernelTonemapResult(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    const float* red = pointer<float>(band, "red");
    const float* green = pointer<float>(band, "green");
    const float* blue = pointer<float>(band, "blue");
    if (!KernelRows::rows(req, band, true, &start, &end) || !red || !green || !blue)
        return;
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const double a = std::clamp(amount, 0, 100) / 100.0;
    const bool skintones = band.value(QStringLiteral("skintones")).toBool();
    const bool bluetones = band.value(QStringLiteral("bluetones")).toBool();
    const int w = KernelRows::rowWidth(req);
    // The planes are as wide as the source even if fewer pixels are written per row, so their
    // offset uses this width and not w.
    const int planeW = req->srcWidth;
    KernelRows::forEachItem(start, end, worker, req, true, [&](int y) {
        const quint32* in = sourceRow(req, y);
        quint32* out = destinationRow(req, y);
        const qsizetype o = qsizetype(y) * planeW;
        for (int x = 0; x < w; ++x) {
            const quint32 s = in[x];
            const int sr = KernelRows::red(s), sg = KernelRows::green(s), sb = KernelRows::blue(s);
            int r = planeByte(red[o + x]), g = planeByte(green[o + x]), b = planeByte(blue[o + x]);
            // At 100 the planes alone decide, so the blend is skipped.
            if (amount != 100) {
                r = blendByte(sr, r, a);
                g = blendByte(sg, g, a);
                b = blendByte(sb, b, a);
            }
            double skin = 0, sky = 0;
            int h = 0, sat = 0, l = 0;
            if (skintones) {
                ColorUtil::rgbToHsl(sr, sg, sb, &h, &sat, &l);
                // Adding 15 lets the window run across hue 0: it covers hues 346 to 49 and peaks
                // at 20. The hue is that of the source pixel.
                skin = windowWeight((h + 15) % 360, sat);
            }
            if (bluetones) {
                ColorUtil::rgbToHsl(r, g, b, &h, &sat, &l);
                // Covers hues 206 to 269 with the peak at 240. Smaller hues give a negative
                // remainder, which windowWeight() turns into 0. The hue is that of the mixed
                // result, taken before the skin correction.
                sky = windowWeight((h - 205) % 360, sat);
            }
            if (skin > 0) {
                const int k = keepFactor(skin);
                // With k = 50, a source of 100 and a result of 180 give 140; k = 0 restores the
                // source. If both windows match, the second correction shrinks what the first one
                // left.
                r = sr + (r - sr) * k / 100;
                g = sg + (g - sg) * k / 100;
                b = sb + (b - sb) * k / 100;
            }
            if (sky > 0) {
                const int k = keepFactor(sky);
                r = sr + (r - sr) * k / 100;
                g = sg + (g - sg) * k / 100;
                b = sb + (b - sb) * k / 100;
            }
            out[x] = finishPixel(s, r, g, b);
        }
    });
}

// Mixes an already processed destination with the source. The destination is both input and
// output, so a second run over the same band would weaken the effect again.
void kernelTonemapAmount(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!KernelRows::rows(req, band, true, &start, &end))
        return;
    // A share of 0 brings the source back, 1 keeps the processed colours.
    const double a = std::clamp(band.value(QStringLiteral("amount")).toInt(), 0, 100) / 100.0;
    const int w = KernelRows::rowWidth(req);
    KernelRows::forEachItem(start, end, worker, req, true, [&](int y) {
        const quint32* in = sourceRow(req, y);
        quint32* out = destinationRow(req, y);
        for (int x = 0; x < w; ++x) {
            const quint32 s = in[x], d = out[x];
            out[x] = finishPixel(s, blendByte(KernelRows::red(s), KernelRows::red(d), a),
                                 blendByte(KernelRows::green(s), KernelRows::green(d), a),
                                 blendByte(KernelRows::blue(s), KernelRows::blue(d), a));
        }
    });
}

// Computes the Drago level of each grey sample, relative to the average luminance avlum. The
// results go to a separate plane that the scale step can use.
void kernelDragoLevel(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* gray = pointer<float>(band, "gray");
    float* level = pointer<float>(band, "level");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!gray || !level || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float avlum = band.value(QStringLiteral("avlum")).toFloat();
    const float biasp = band.value(QStringLiteral("biasp")).toFloat();
    const float divider = band.value(QStringLiteral("divider")).toFloat();
    const float logmaxlum = band.value(QStringLiteral("logmaxlum")).toFloat();
    KernelRows::forEachItem(start, end, worker, req, true, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        qsizetype i = o;
#if defined(__SSE2__)
        // Eight pixels at a time with SLEEF's AVX2 functions where the processor has them, then
        // four with its SSE2 ones (its 3.5-ulp logarithm: the 1-ulp one is no faster than the
        // scalar library's); the two roads agree within a few ulps. A row written over the one it
        // reads keeps to one pixel at a time.
        if (!KernelRows::floatRowsOverlap(gray + o, level + o, w)) {
#if defined(DMX_TONEMAP_AVX2)
            // Leaves at most seven pixels of the row for the loops below; a row of 15 is done as
            // 8, 4 and 3.
            if (hasAvx2Fma())
                i = dragoLevelAvx2(gray, level, i, o + w, avlum, biasp, divider, logmaxlum);
#endif
            const __m128 av = _mm_set1_ps(avlum), one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
            const __m128 eight = _mm_set1_ps(8.0f), zero = _mm_setzero_ps();
            const __m128 logMax = _mm_set1_ps(logmaxlum), bias = _mm_set1_ps(biasp), div = _mm_set1_ps(divider);
            for (; i + 4 <= o + w; i += 4) {
                const __m128 yn = _mm_div_ps(_mm_loadu_ps(gray + i), av);
                const __m128 numerator = Sleef_logf4_u35sse2(_mm_add_ps(yn, one));
                const __m128 power = Sleef_expf4_u10sse2(_mm_mul_ps(_mm_sub_ps(Sleef_logf4_u35sse2(yn), logMax), bias));
                const __m128 denominator =
                    _mm_mul_ps(Sleef_logf4_u35sse2(_mm_add_ps(_mm_mul_ps(power, eight), two)), div);
                // Black (and NaN) is 0, as below.
                const __m128 lit = _mm_cmpgt_ps(yn, zero);
                // The unaligned store is needed because a row may start at any float of the plane.
                _mm_storeu_ps(level + i, _mm_and_ps(_mm_div_ps(numerator, denominator), lit));
            }
        }
#endif
        // Handles the last pixels of a row, or the whole row when it overlaps its output or SSE2
        // is absent.
        for (; i < o + w; ++i) {
            const float yn = gray[i] / avlum;
            // Black is the formula's limit 0; computed, ln 0 times a bias power of 0 is NaN.
            if (!(yn > 0.0f)) {
                level[i] = 0.0f;
                continue;
            }
            // Where ln yn equals logmaxlum the power is 1 and the inner logarithm ln 10; for yn =
            // 10 and a divider of 1 the level is ln 11 / ln 10, about 1.04.
            level[i] = std::log(yn + 1.0f) /
                       (std::log(std::exp((std::log(yn) - logmaxlum) * biasp) * 8.0f + 2.0f) * divider);
        }
    });
}

} // namespace

// Adds the kernels of this group to the given table and leaves entries under other names
// untouched.
void registerTonemapKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"TonemapChannels", kernelTonemapChannels},
        {"TonemapTransformGRAY", kernelTonemapTransformGray},
        {"TonemapLuminance", kernelTonemapLuminance},
        {"TonemapMinmax", kernelTonemapMinmax},
        {"TonemapNormalizeLum", kernelTonemapNormalizeLum},
        {"TonemapScale", kernelTonemapScale},
        {"TonemapResult", kernelTonemapResult},
        {"TonemapAmount", kernelTonemapAmount},
        {"DragoLevel", kernelDragoLevel},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
