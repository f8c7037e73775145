#include "editor/kernels/LevelKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Reflects again and again, so a window wider than the image still reads inside it.
inline int reflect(int c, int n)
{
    if (c >= 0 && c < n)
        return c;
    c = std::abs(c);
    if (c >= n)
        c = (2 * n - (c % (2 * n)) - 1) % n;
    return c;
}

inline int lumOf(quint32 p)
{
    return ColorUtil::luminance(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define DMX_LEVEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DMX_LEVEL_CLONES
#endif

// Past this radius each pixel's window moves by whole column histograms (256 adds, whatever the
// radius) rather than by 2 x (2r + 1) single counts.
constexpr int kColumnRadius = 4;

// counts += entering - leaving, bin by bin.
DMX_LEVEL_CLONES void slideCounts(qint32* __restrict counts, const quint16* __restrict entering,
                                  const quint16* __restrict leaving)
{
    for (int i = 0; i < 256; ++i)
        counts[i] += qint32(entering[i]) - qint32(leaving[i]);
}

DMX_LEVEL_CLONES void addCounts(qint32* __restrict counts, const quint16* __restrict column)
{
    for (int i = 0; i < 256; ++i)
        counts[i] += column[i];
}

// The darkest and brightest levels with more than t pixels beyond them, and the pixel stretched
// between them.
// The first bin (of first .. last, stepping by step) at which the running count passes t, or
// -1; whole blocks of 16 bins that cannot pass it are skipped in one sum.
// blocks, where given, holds the 16 block sums already.
template <typename Count>
int passingBin(const Count* counts, const qint32* blocks, qint64 t, bool upward)
{
    qint64 sum = 0;
    for (int block = 0; block < 16; ++block) {
        const int base = upward ? block * 16 : 240 - block * 16;
        qint64 blockSum = 0;
        if (blocks) {
            blockSum = blocks[base >> 4];
        } else {
            for (int i = 0; i < 16; ++i)
                blockSum += counts[base + i];
        }
        if (sum + blockSum <= t) {
            sum += blockSum;
            continue;
        }
        for (int i = 0; i < 16; ++i) {
            const int bin = upward ? base + i : base + 15 - i;
            sum += counts[bin];
            if (sum > t)
                return bin;
        }
    }
    return -1;
}

// The darkest and brightest levels with more than t pixels beyond them (the darkest below 255,
// the brightest above 0), and the pixel stretched between them.
// level is p's luminance where known, else -1.
template <typename Count>
quint32 stretched(const Count* counts, const qint32* blocks, qint64 t, quint32 p, int level = -1)
{
    const int darkest = passingBin(counts, blocks, t, true);
    const int lo = darkest >= 0 && darkest < 255 ? darkest : 255;
    const int brightest = passingBin(counts, blocks, t, false);
    const int hi = brightest >= 1 ? brightest : 0;
    const quint32 a = p >> 24;
    int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
    if (hi > lo && !(lo == 0 && hi == 255)) {
        const int lum = level >= 0 ? level : lumOf(p);
        // 254, not 255: the top of the stretch stays one level below white.
        const int target = lum < lo ? 0 : lum > hi ? 255 : (lum - lo) * 254 / (hi - lo);
        ColorUtil::setLum(r, g, b, target);
        r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
    }
    return (a << 24) | (std::min(quint32(r), a) << 16) | (std::min(quint32(g), a) << 8) | std::min(quint32(b), a);
}

// The same windows counted through one histogram per column over the window's rows: the column
// histograms move down a row by two counts each, the window along a row by two histograms.
// A column's counts (at most 2r + 1) fit 16 bits, which halves what each step reads, and the
// window's 32 bits while (2r + 1)^2 does; the caller keeps to both. Each column also keeps its
// 16 block sums, and the window with them, so finding the passing bins reads 16 sums and one
// block rather than every bin up to them.
void localLevelsByColumns(const quint32* src, quint32* dst, int w, int h, int radius, qint64 t, int start, int end,
                          FilterThreadWorker* worker)
{
    std::vector<quint16> columns(size_t(w) * 256, 0);
    std::vector<quint16> columnBlocks(size_t(w) * 16, 0);
    // The luminance of the window's lines and the one leaving it, each worked out once as it
    // enters: 2r + 2 rows kept round.
    const qint64 span = 2 * qint64(radius) + 2;
    std::vector<uchar> levels(size_t(span) * size_t(w));
    auto levelRow = [&](int line) { return levels.data() + size_t(((line % span) + span) % span) * size_t(w); };
    auto addLine = [&](int line, int step, bool entering) {
        uchar* level = levelRow(line);
        if (entering) {
            const quint32* in = src + qsizetype(reflect(line, h)) * w;
            for (int x = 0; x < w; ++x)
                level[x] = uchar(lumOf(in[x]));
        }
        for (int x = 0; x < w; ++x) {
            columns[size_t(x) * 256 + level[x]] += quint16(step);
            columnBlocks[size_t(x) * 16 + size_t(level[x] >> 4)] += quint16(step);
        }
    };
    for (int i = -radius; i <= radius; ++i)
        addLine(start + i, 1, true);
    alignas(32) qint32 counts[256];
    alignas(32) qint32 blocks[16];
    for (int y = start; y < end; ++y) {
        if (y > start) {
            addLine(y - 1 - radius, -1, false);
            addLine(y + radius, 1, true);
        }
        std::fill(counts, counts + 256, 0);
        std::fill(blocks, blocks + 16, 0);
        for (int x = -radius - 1; x <= radius - 1; ++x) {
            addCounts(counts, columns.data() + size_t(reflect(x, w)) * 256);
            const quint16* column = columnBlocks.data() + size_t(reflect(x, w)) * 16;
            for (int i = 0; i < 16; ++i)
                blocks[i] += column[i];
        }
        const quint32* in = src + qsizetype(y) * w;
        const uchar* level = levelRow(y);
        quint32* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const size_t entering = size_t(reflect(x + radius, w)), leaving = size_t(reflect(x - radius - 1, w));
            slideCounts(counts, columns.data() + entering * 256, columns.data() + leaving * 256);
            const quint16* enteringBlocks = columnBlocks.data() + entering * 16;
            const quint16* leavingBlocks = columnBlocks.data() + leaving * 16;
            for (int i = 0; i < 16; ++i)
                blocks[i] += qint32(enteringBlocks[i]) - qint32(leavingBlocks[i]);
            out[x] = stretched(counts, blocks, t, in[x], level[x]);
        }
        worker->stepProgress(1);
    }
}

} // namespace

void kernelLeveltest(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const int w = req->srcWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    auto shift = [amount](quint32 v, quint32 a) {
        return std::min(quint32(std::clamp(int(v) + amount, 0, 255)), a);
    };
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const quint32* in = src + qsizetype(y) * w;
        quint32* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x], a = p >> 24;
            out[x] = (a << 24) | (shift((p >> 16) & 0xff, a) << 16) | (shift((p >> 8) & 0xff, a) << 8) |
                     shift(p & 0xff, a);
        }
        worker->stepProgress(1);
    }
}

void kernelLocalLevelEnhancement(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    int radius = band.value(QStringLiteral("radius")).toInt();
    if (radius == 0)
        radius = 10;
    // Counts are 64-bit, so any window fits; the limit keeps the row table and the loops in range.
    radius = std::min(radius, 1 << 20);
    const double clip = std::clamp(band.value(QStringLiteral("threshold")).toDouble(), 0.0, 30.0);
    const double side = 2.0 * radius + 1;
    const qint64 t = std::llround(side * side * clip / 100.0);
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (radius > kColumnRadius && radius <= 23169) {
        localLevelsByColumns(src, dst, w, h, radius, t, start, end, worker);
        return;
    }
    std::array<qint64, 256> counts;
    std::vector<const quint32*> lines(size_t(std::max(0, 2 * radius + 1)));
    for (int y = start; y < end; ++y) {
        counts.fill(0);
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = src + qsizetype(reflect(y - radius + int(i), h)) * w;
        for (const quint32* line : lines)
            for (int x = -radius - 1; x <= radius - 1; ++x)
                ++counts[lumOf(line[reflect(x, w)])];
        const quint32* in = src + qsizetype(y) * w;
        quint32* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const int leaving = reflect(x - radius - 1, w), entering = reflect(x + radius, w);
            for (const quint32* line : lines) {
                --counts[lumOf(line[leaving])];
                ++counts[lumOf(line[entering])];
            }
            out[x] = stretched(counts.data(), nullptr, t, in[x]);
        }
        worker->stepProgress(1);
    }
}
