#include "imageworker/AlphaBlurKernels.h"

#include "imageworker/ImagePointer.h"
#include "imageworker/RowRuns.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct BlurBand {
    const uchar* src = nullptr;
    uchar* dst = nullptr;
    int width = 0;
    int height = 0;
    int start = 0;
    int end = 0;
    bool rows = true;
};

BlurBand blurBand(const QVariantMap& band)
{
    BlurBand b;
    b.src = variantPointer<const uchar>(band.value(QStringLiteral("src")));
    b.dst = variantPointer<uchar>(band.value(QStringLiteral("dst")));
    b.width = band.value(QStringLiteral("width")).toInt();
    b.height = band.value(QStringLiteral("height")).toInt();
    b.rows = band.value(QStringLiteral("pass")).toInt() == 1;
    const int count = b.rows ? b.height : b.width;
    b.start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    b.end = std::min(count, band.value(QStringLiteral("endN")).toInt());
    return b;
}

// Copies the band's rows or columns unchanged (radius 0 or below).
void copyBand(const BlurBand& b, int srcStride, int dstStride)
{
    if (b.rows) {
        for (int y = b.start; y < b.end; ++y)
            std::memcpy(b.dst + qint64(y) * dstStride, b.src + qint64(y) * srcStride, size_t(b.width));
    } else {
        for (int x = b.start; x < b.end; ++x)
            for (int y = 0; y < b.height; ++y)
                b.dst[qint64(y) * dstStride + x] = b.src[qint64(y) * srcStride + x];
    }
}

// One line of the tent blur: n samples read with step inStep from in, written with outStep.
// The input is copied first so the vertical pass may work in place.
void tentLine(const uchar* in, qint64 inStep, uchar* out, qint64 outStep, int n, int r, float f, float v,
              std::vector<uchar>& line, std::vector<uchar>& ring)
{
    for (int i = 0; i < n; ++i)
        line[size_t(i)] = in[i * inStep];
    auto p = [&](int i) { return unsigned(line[size_t(std::min(i, n - 1))]); };
    const int ringSize = 2 * r + 1;
    int k = 0;
    for (; k <= r; ++k)
        ring[size_t(k)] = uchar(p(0));
    for (int i = 1; i <= r; ++i)
        ring[size_t(k++)] = uchar(p(i));
    unsigned sout = unsigned(r + 1) * p(0);
    unsigned s = unsigned((r + 1) * (r + 2) / 2) * p(0);
    unsigned sin = 0;
    for (int i = 1; i <= r; ++i) {
        s += p(i) * unsigned(r + 1 - i);
        sin += p(i);
    }
    int oldest = 0;
    for (int x = 0; x < n; ++x) {
        const float value = (float(s) - f * float(sin + sout)) / v;
        out[x * outStep] = uchar(std::min(255, int(value)));
        const unsigned incoming = p(x + r + 1);
        const unsigned outgoing = ring[size_t(oldest)];
        ring[size_t(oldest)] = uchar(incoming);
        oldest = (oldest + 1) % ringSize;
        const unsigned centre = p(x + 1);
        s += sin + incoming - sout;
        sin += incoming - centre;
        sout += centre - outgoing;
    }
}

// One line of the box mean through the division table.
void boxLine(const uchar* in, qint64 step, uchar* out, int n, int r, const std::vector<uchar>& table,
             const std::vector<int>& ahead, const std::vector<int>& behind)
{
    unsigned sum = 0;
    for (int k = -r; k <= r; ++k)
        sum += in[std::clamp(k, 0, n - 1) * step];
    for (int x = 0; x < n; ++x) {
        out[x * step] = table[sum];
        sum += unsigned(in[ahead[size_t(x)] * step]) - unsigned(in[behind[size_t(x)] * step]);
    }
}

// Hot loops get a clone for wider vector units, chosen at run time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define DMX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DMX_VECTOR_CLONES
#endif

// The multiplier m with (sum * m) >> 24 == sum / window for every sum a window of bytes
// reaches, or 0 where none fits.
unsigned divisionMultiplier(int window)
{
    if (window <= 0 || window > 256)
        return 0;
    const unsigned m = ((1u << 24) + unsigned(window) - 1) / unsigned(window);
    for (unsigned sum = 0; sum <= 255u * unsigned(window); ++sum) {
        if (((quint64(sum) * m) >> 24) != sum / unsigned(window))
            return 0;
    }
    return m;
}

// One row of the column pass: the means of the running sums, then the sums moved on a row.
DMX_VECTOR_CLONES void boxColumnRow(unsigned* __restrict sums, const uchar* __restrict in,
                                    const uchar* __restrict gone, uchar* __restrict out, int n, unsigned m)
{
    for (int x = 0; x < n; ++x) {
        out[x] = uchar((sums[x] * m) >> 24);
        sums[x] += unsigned(in[x]) - unsigned(gone[x]);
    }
}

} // namespace

void imageKernelBlurAlpha8(const QVariantMap& band)
{
    const BlurBand b = blurBand(band);
    const int srcStride = band.value(QStringLiteral("srcStride")).toInt();
    const int dstStride = band.value(QStringLiteral("dstStride")).toInt();
    const float radius = band.value(QStringLiteral("radius")).toFloat();
    if (!b.src || !b.dst || b.width <= 0 || b.height <= 0)
        return;
    const int r = int(std::ceil(radius));
    if (r <= 0) {
        copyBand(b, srcStride, dstStride);
        return;
    }
    const float f = float(r) - radius;
    const float v = float((r + 1) * (r + 1)) - float(2 * r + 1) * f;
    std::vector<uchar> line(size_t(std::max(b.width, b.height)));
    std::vector<uchar> ring(size_t(2 * r + 1));
    if (b.rows) {
        for (int y = b.start; y < b.end; ++y)
            tentLine(b.src + qint64(y) * srcStride, 1, b.dst + qint64(y) * dstStride, 1, b.width, r, f, v, line,
                     ring);
    } else {
        for (int x = b.start; x < b.end; ++x)
            tentLine(b.dst + x, dstStride, b.dst + x, dstStride, b.height, r, f, v, line, ring);
    }
}

void imageKernelBoxblurAlpha8(const QVariantMap& band)
{
    imageKernelBoxblurAlpha8Take(band, nullptr, 0, 0, 1);
}

void imageKernelBoxblurAlpha8Take(const QVariantMap& band, std::atomic<int>* taken, int first, int end, int bands)
{
    const BlurBand b = blurBand(band);
    auto* buf = variantPointer<uchar>(band.value(QStringLiteral("buf")));
    const int r = band.value(QStringLiteral("radius")).toInt();
    if (!b.src || !b.dst || b.width <= 0 || b.height <= 0)
        return;
    if (r <= 0) {
        copyBand(b, b.width, b.width);
        return;
    }
    if (!buf)
        return;
    const int window = 2 * r + 1;
    std::vector<uchar> table(size_t(window) * 256);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uchar(i / size_t(window));
    const int n = b.rows ? b.width : b.height;
    std::vector<int> ahead(static_cast<size_t>(n));
    std::vector<int> behind(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        ahead[size_t(x)] = std::min(x + r + 1, n - 1);
        behind[size_t(x)] = std::max(x - r, 0);
    }
    std::vector<unsigned> sums;
    // The column pass divides by multiplying where that is exact for every sum.
    const unsigned multiplier = b.rows ? 0u : divisionMultiplier(window);
    const auto lines = [&](int from, int to) {
        if (b.rows) {
            for (int y = from; y < to; ++y) {
                const qint64 offset = qint64(y) * b.width;
                boxLine(b.src + offset, 1, buf + offset, n, r, table, ahead, behind);
            }
            return;
        }
        // The columns of the run advance together row by row, so the plane is read in rows.
        const int w = b.width;
        sums.assign(size_t(to - from), 0u);
        for (int k = -r; k <= r; ++k) {
            const uchar* row = buf + qint64(std::clamp(k, 0, n - 1)) * w;
            for (int x = from; x < to; ++x)
                sums[size_t(x - from)] += row[x];
        }
        for (int y = 0; y < n; ++y) {
            uchar* out = b.dst + qint64(y) * w;
            const uchar* in = buf + qint64(ahead[size_t(y)]) * w;
            const uchar* gone = buf + qint64(behind[size_t(y)]) * w;
            if (multiplier) {
                boxColumnRow(sums.data(), in + from, gone + from, out + from, to - from, multiplier);
                continue;
            }
            for (int x = from; x < to; ++x) {
                unsigned& sum = sums[size_t(x - from)];
                out[x] = table[sum];
                sum += unsigned(in[x]) - unsigned(gone[x]);
            }
        }
    };
    if (!taken) {
        lines(b.start, b.end);
        return;
    }
    // Bands slowed down by other work take fewer lines; a column run stays wide enough to read
    // whole cache lines of each row.
    const int count = b.rows ? b.height : b.width;
    const int from = std::max(0, first), to = std::min(count, end);
    ThreadUtil::takeRuns(*taken, to - from, bands, b.rows ? 8 : 64,
                         [&](int at, int runLength) { lines(from + at, from + at + runLength); });
}

void imageKernelSobelEdgeGray(const QVariantMap& band)
{
    const QImage* src = imagePointerValue(band.value(QStringLiteral("src")));
    auto* dst = variantPointer<QImage>(band.value(QStringLiteral("dst")));
    if (!src || !dst || src->isNull() || dst->isNull() || src->depth() != 8 || dst->depth() != 8)
        return;
    const float factor = float(band.value(QStringLiteral("amount")).toInt()) / 50.0f;
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    const int width = std::min(src->width(), dst->width());
    const int height = std::min(src->height(), dst->height());
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(height, band.value(QStringLiteral("endN")).toInt());
    for (int y = start; y < end; ++y) {
        const uchar* above = src->constScanLine(std::max(0, y - 1));
        const uchar* here = src->constScanLine(y);
        const uchar* below = src->constScanLine(std::min(height - 1, y + 1));
        uchar* out = dst->scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int l = std::max(0, x - 1);
            const int r = std::min(width - 1, x + 1);
            const int gy = -above[l] - 2 * above[x] - above[r] + below[l] + 2 * below[x] + below[r];
            const int gx = above[l] - above[r] + 2 * here[l] - 2 * here[r] + below[l] - below[r];
            const double m = std::sqrt(double(gx) * gx + double(gy) * gy);
            const int e = std::clamp(factor != 0.0f ? int(m * factor) : int(m), 0, 255);
            out[x] = uchar(reverse ? e : 255 - e);
        }
    }
}
