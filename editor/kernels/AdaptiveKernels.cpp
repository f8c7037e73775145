#include "editor/kernels/AdaptiveKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_ADAPTIVE_AVX2 1
#endif

namespace {

using KernelRows::alpha;
using KernelRows::blue;
using KernelRows::green;
using KernelRows::red;

// The tolerance is a squared colour distance.
double smoothTolerance(int threshold, int radius)
{
    if (threshold == 0)
        return double(radius) * 10.0 + 15.0;
    if (threshold < 50)
        return 25.0 + double(threshold);
    return (double(threshold) - 50.0) * 15.0 + 75.0;
}

// The mirroring of both threshold kernels stays inside the image only for windows that fit it.
int windowSide(const QVariantMap& band, int w, int h)
{
    return std::clamp(band.value(QStringLiteral("radius")).toInt(), 1, std::min(w, h));
}

// k at or beyond the size reads 2 x size - k - 1; a negative k reads -k.
inline int mirror(int k, int size)
{
    if (k < 0)
        return -k;
    return k < size ? k : 2 * size - k - 1;
}

// The red byte of a pixel, the only level the gray threshold looks at.
inline qint32 redLevel(quint32 p)
{
    return qint32((p >> 16) & 0xff);
}

// Moves each column sum down a row: the leaving row's red comes off, the entering row's goes on.
void slideColumnsPlain(qint32* columns, const quint32* leave, const quint32* enter, int from, int w)
{
    for (int x = from; x < w; ++x)
        columns[x] += redLevel(enter[x]) - redLevel(leave[x]);
}

// Black where the window sum reaches (level - offset) x area; the limit is clamped to 0 .. 256,
// outside which the answer is the same for every sum, so it stays in 32 bits.
inline quint32 thresholdPixel(qint32 sum, quint32 p, int offset, qint32 area)
{
    const qint32 limit = std::clamp(redLevel(p) - offset, 0, 256) * area;
    return sum >= limit ? 0xff000000u : 0xffffffffu;
}

// Pixels from .. w - 1 of a row from the flat window positions, by a running sum.
void thresholdRowPlain(const qint32* p, const quint32* in, quint32* out, int from, int w, int n, int offset,
                       qint32 area)
{
    qint32 sum = 0;
    for (int c = 0; c < n; ++c)
        sum += p[from + c];
    for (int x = from; x < w; ++x) {
        if (x > from)
            sum += p[x - 1 + n] - p[x - 1];
        out[x] = thresholdPixel(sum, in[x], offset, area);
    }
}

#if defined(DMX_ADAPTIVE_AVX2)
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight columns at a time; returns where the plain tail starts.
__attribute__((target("avx2"))) int slideColumnsAvx2(qint32* columns, const quint32* leave, const quint32* enter,
                                                     int w)
{
    const __m256i mask = _mm256_set1_epi32(0xff);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i e = _mm256_and_si256(
            _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(enter + x)), 16), mask);
        const __m256i l = _mm256_and_si256(
            _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(leave + x)), 16), mask);
        auto* c = reinterpret_cast<__m256i*>(columns + x);
        _mm256_storeu_si256(c, _mm256_add_epi32(_mm256_loadu_si256(c), _mm256_sub_epi32(e, l)));
    }
    return x;
}

// Eight window sums at a time, each added up from its n positions (n is at most 64 here, so
// the sums are exact in 32 bits); returns where the plain tail starts.
__attribute__((target("avx2"))) int thresholdRowAvx2(const qint32* p, const quint32* in, quint32* out, int w,
                                                     int n, int offset, qint32 area)
{
    const __m256i mask = _mm256_set1_epi32(0xff);
    const __m256i off = _mm256_set1_epi32(offset);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(256);
    const __m256i ar = _mm256_set1_epi32(area);
    const __m256i black = _mm256_set1_epi32(qint32(0xff000000u));
    const __m256i colour = _mm256_set1_epi32(0x00ffffff);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
        int c = 0;
        for (; c + 2 <= n; c += 2) {
            s0 = _mm256_add_epi32(s0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + c)));
            s1 = _mm256_add_epi32(s1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + c + 1)));
        }
        if (c < n)
            s0 = _mm256_add_epi32(s0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + c)));
        const __m256i sum = _mm256_add_epi32(s0, s1);
        const __m256i v = _mm256_and_si256(
            _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)), 16), mask);
        const __m256i limit =
            _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(v, off), zero), top), ar);
        // limit > sum: the pixel stays white.
        const __m256i white = _mm256_cmpgt_epi32(limit, sum);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(black, _mm256_and_si256(white, colour)));
    }
    return x;
}
#endif

} // namespace

double windowColourDeviation(const quint32* pixels, int x, int y, int width, int height)
{
    const int x0 = std::max(0, x - 2), x1 = std::min(width - 1, x + 2);
    const int y0 = std::max(0, y - 2), y1 = std::min(height - 1, y + 2);
    if (x0 > x1 || y0 > y1)
        return 0.0;
    double sr = 0, sg = 0, sb = 0;
    int n = 0;
    for (int yy = y0; yy <= y1; ++yy) {
        const quint32* line = pixels + qsizetype(yy) * width;
        for (int xx = x0; xx <= x1; ++xx) {
            sr += red(line[xx]);
            sg += green(line[xx]);
            sb += blue(line[xx]);
            ++n;
        }
    }
    const double mr = sr / n, mg = sg / n, mb = sb / n;
    double sum = 0;
    for (int yy = y0; yy <= y1; ++yy) {
        const quint32* line = pixels + qsizetype(yy) * width;
        for (int xx = x0; xx <= x1; ++xx) {
            const double dr = red(line[xx]) - mr, dg = green(line[xx]) - mg, db = blue(line[xx]) - mb;
            sum += dr * dr + dg * dg + db * db;
        }
    }
    return std::sqrt(sum / (3.0 * n));
}

void kernelAdaptiveSmooth(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    // The blurred image in the destination must match the source pixel for pixel.
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    const double tolerance = smoothTolerance(band.value(QStringLiteral("threshold")).toInt(),
                                             band.value(QStringLiteral("radius")).toInt());
    const bool useRms = band.value(QStringLiteral("useRms")).toBool();
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const quint32 s = in[x], b = out[x];
            const int dr = red(s) - red(b), dg = green(s) - green(b), db = blue(s) - blue(b);
            const int distance = db * db + dg * dg + dr * dr;
            // Equal colours have nothing to restore; a negative tolerance would divide by this 0.
            if (distance == 0 || double(distance) <= tolerance)
                continue;
            double f;
            if (useRms) {
                const double d = windowColourDeviation(src, x, y, w, h);
                f = d > 10.0 ? 1.0 : d / 10.0;
            } else {
                f = 1.0 - tolerance / double(distance);
            }
            const int a = alpha(b);
            auto channel = [&](int sv, int bv) { return std::min(KernelRows::truncByte((sv - bv) * f + bv), a); };
            out[x] = KernelRows::argb(a, channel(red(s), red(b)), channel(green(s), green(b)),
                                      channel(blue(s), blue(b)));
        }
    });
}

void kernelAdaptiveThreshold(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const int n = windowSide(band, w, h);
    const float offset = float(band.value(QStringLiteral("offset")).toInt());
    const float area = float(double(n) * double(n));
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    // Column sums of the n window rows per channel (alpha, red, green, blue), moved down a row at
    // a time; integer sums are exact, so every band gets the values a fresh sum would give.
    std::vector<qint64> columns(size_t(w) * 4, 0);
    auto addRow = [&](int r, int sign) {
        const quint32* line = src + qsizetype(r) * w;
        for (int x = 0; x < w; ++x) {
            const quint32 p = line[x];
            qint64* c = columns.data() + size_t(x) * 4;
            c[0] += sign * alpha(p);
            c[1] += sign * red(p);
            c[2] += sign * green(p);
            c[3] += sign * blue(p);
        }
    };
    for (int r = start; r < start + n; ++r)
        addRow(mirror(r, h), 1);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        if (y > start) {
            addRow(y - 1, -1);
            addRow(mirror(y + n - 1, h), 1);
        }
        qint64 sum[4] = {0, 0, 0, 0};
        for (int c = 0; c < n; ++c)
            for (int k = 0; k < 4; ++k)
                sum[k] += columns[size_t(mirror(c, w)) * 4 + size_t(k)];
        for (int x = 0; x < w; ++x) {
            if (x > 0) {
                const qint64* leave = columns.data() + size_t(x - 1) * 4;
                const qint64* enter = columns.data() + size_t(mirror(x + n - 1, w)) * 4;
                for (int k = 0; k < 4; ++k)
                    sum[k] += enter[k] - leave[k];
            }
            const quint32 p = in[x];
            const int a = float(alpha(p)) > float(sum[0]) / area + offset ? 255 : 0;
            const int r = float(red(p)) > float(sum[1]) / area + offset ? a : 0;
            const int g = float(green(p)) > float(sum[2]) / area + offset ? a : 0;
            const int b = float(blue(p)) > float(sum[3]) / area + offset ? a : 0;
            out[x] = KernelRows::argb(a, r, g, b);
        }
    });
}

void kernelAdaptiveThresholdGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const int n = windowSide(band, w, h), half = n / 2;
    const int offset = band.value(QStringLiteral("offset")).toInt();
    const float area = float(double(n) * double(n));
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    // Column sums of the n window rows, moved down a row at a time (a column holds at most
    // 32767 x 255), and the window positions -half .. w - 1 - half + n of a row laid out flat.
    std::vector<qint32> columns(size_t(w), 0);
    std::vector<qint32> positions(size_t(w) + size_t(n), 0);
    auto row = [&](int r) { return src + qsizetype(r) * w; };
    for (int r = start - half; r < start - half + n; ++r) {
        const quint32* line = row(mirror(r, h));
        for (int x = 0; x < w; ++x)
            columns[size_t(x)] += redLevel(line[x]);
    }
    // With at most 64 x 64 pixels a window mean lies at least 1/4096 from any other level, more
    // than a float step there, so comparing the integer sum decides as the float mean does.
    const bool exact = n <= 64;
    const qint32 areaInt = exact ? qint32(n) * qint32(n) : 0;
    // Offsets beyond a level's range answer as the nearest in-range one does.
    const int offsetInt = std::clamp(offset, -512, 512);
#if defined(DMX_ADAPTIVE_AVX2)
    const bool avx2 = hasAvx2();
#else
    const bool avx2 = false;
#endif
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        if (y > start) {
            const quint32* leave = row(mirror(y - 1 - half, h));
            const quint32* enter = row(mirror(y - half + n - 1, h));
            int from = 0;
#if defined(DMX_ADAPTIVE_AVX2)
            if (avx2)
                from = slideColumnsAvx2(columns.data(), leave, enter, w);
#endif
            slideColumnsPlain(columns.data(), leave, enter, from, w);
        }
        for (int i = 0; i < half; ++i)
            positions[size_t(i)] = columns[size_t(mirror(i - half, w))];
        std::copy(columns.begin(), columns.end(), positions.begin() + half);
        for (int i = half + w; i < w + n; ++i)
            positions[size_t(i)] = columns[size_t(mirror(i - half, w))];
        const qint32* p = positions.data();
        if (exact) {
            int from = 0;
#if defined(DMX_ADAPTIVE_AVX2)
            if (avx2)
                from = thresholdRowAvx2(p, in, out, w, n, offsetInt, areaInt);
#endif
            thresholdRowPlain(p, in, out, from, w, n, offsetInt, areaInt);
            return;
        }
        qint64 sum = 0;
        for (int c = 0; c < n; ++c)
            sum += p[c];
        for (int x = 0; x < w; ++x) {
            if (x > 0)
                sum += p[x - 1 + n] - p[x - 1];
            const int v = redLevel(in[x]);
            const bool dark = float(sum) / area + float(offset) >= float(v);
            out[x] = dark ? 0xff000000u : 0xffffffffu;
        }
    });
}
