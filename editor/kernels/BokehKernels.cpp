/*
 * Blurs an image with a lens aperture, one band of rows or tiles per call. The counting run fills
 * "lights" with the number of bright pixels around each position. The convolving run gathers
 * overlapping tiles, multiplies their spectra by the aperture's and writes the inner rectangle of
 * each. With a nonzero "bloom", tiles look up "lights" at positions that other bands may have
 * counted, so counting has to be finished for the whole image first. Tiles only read the engine,
 * the spectrum and the counts, while the scratch planes belong to one call.
 */
#include "editor/kernels/BokehKernels.h"

#include "editor/kernels/BokehFft.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using KernelRows::alpha;
using KernelRows::argbLimited;
using KernelRows::blue;
using KernelRows::green;
using KernelRows::red;
using KernelRows::truncByte;

// Mirrors an index into 0..n−1; a window wider than the image is mirrored until inside.
inline qint64 reflect(qint64 v, qint64 n)
{
    // The near side turns around pixel 0 without repeating it, while the far side repeats the last
    // pixel: with n = 5, −1 gives 1, 5 gives 4 and 6 gives 3. A −v that lands past the far end is
    // folded by the second step.
    if (v < 0)
        v = -v;
    if (v >= n)
        v = (2 * n - (v % (2 * n)) - 1) % n;
    return v;
}

// One colour above the threshold is enough; a value equal to it does not count, and alpha is
// ignored. convolveTile repeats this test on its float channels, so the two have to stay in step.
inline bool isBright(quint32 p, float threshold)
{
    return float(red(p)) > threshold || float(green(p)) > threshold || float(blue(p)) > threshold;
}

bool isPowerOfTwo(int n)
{
    // n & (n − 1) clears the lowest set bit: 64 leaves 0, 48 leaves 32. The tile code wraps
    // indices with & (side − 1), which works for powers of two alone.
    return n > 0 && (n & (n - 1)) == 0;
}

// Mode 1. Per column the bright pixels of the window's rows are kept, moved on by one row out and
// one in; each row is then a running sum of 2r + 1 of these column counts.
void countLights(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::rows(req, band, false, &start, &end))
        return;
    auto* lights = KernelRows::pointer<quint32>(band, "lights");
    const int r = band.value(QStringLiteral("radius")).toInt();
    if (!lights || r < 0)
        return;
    const float threshold = band.value(QStringLiteral("bloomThreshold")).toFloat();
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    std::vector<qint64> column(size_t(w), 0);
    // The mirrored row depends on y alone, so the row taken out later is the very one that was put
    // in and the counts stay exact. A row that mirroring brings into the window twice is counted
    // twice.
    auto addRow = [&](qint64 y, int sign) {
        const quint32* line = src + qsizetype(reflect(y, h)) * w;
        for (int x = 0; x < w; ++x)
            if (isBright(line[x], threshold))
                column[size_t(x)] += sign;
    };
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // Only the first row of a band sums a whole window, so a band needs nothing from its
        // neighbours. Every later row costs two row scans, whatever the radius.
        if (y == start) {
            for (qint64 dy = -r; dy <= r; ++dy)
                addRow(y + dy, 1);
        } else {
            addRow(qint64(y) - 1 - r, -1);
            addRow(qint64(y) + r, 1);
        }
        // Rows are addressed by their place in the image, so "lights" must hold the whole image,
        // and bands write to separate parts of it.
        quint32* out = lights + qsizetype(y) * w;
        qint64 sum = 0;
        for (qint64 dx = -r; dx <= r; ++dx)
            sum += column[size_t(reflect(dx, w))];
        out[0] = quint32(sum);
        for (int x = 1; x < w; ++x) {
            // With r = 2, the step to x = 5 adds column 7 and drops column 2.
            sum += column[size_t(reflect(qint64(x) + r, w))] - column[size_t(reflect(qint64(x) - r - 1, w))];
            out[x] = quint32(sum);
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

// Everything the tiles of one band share. F and T are the tile's width and height, r the margin on
// each side. The four planes and the column table are overwritten by each tile, so one job must
// not serve two threads.
struct TileJob {
    const quint32* src = nullptr;
    quint32* dst = nullptr;
    int w = 0, h = 0;
    int r = 0;
    int F = 0, T = 0;
    // F × T real values of the aperture's spectrum, followed by as many imaginary ones.
    const float* mask = nullptr;
    const BokehFft* fft = nullptr;
    bool boost = false;
    float threshold = 0;
    float strength = 0;
    quint32 denseCount = 0;
    const quint32* lights = nullptr;
    const quint32* original = nullptr;
    float* alphaPlane = nullptr;
    float* redPlane = nullptr;
    float* greenPlane = nullptr;
    float* bluePlane = nullptr;
    int* columns = nullptr;
};

// Lifts a channel only where it exceeds the original: 200 over 150 with s = 2 becomes 300. Values
// above 255 survive in the float planes and spread through the convolution.
inline float boosted(float ch, float o, float s)
{
    return ch > o ? ch + (ch - o) * s : ch;
}

// One tile: gather with edges clamped, two packed forward transforms, the aperture's spectrum,
// two inverse transforms, the inner rectangle out. False when the run was canceled on the way.
bool convolveTile(const TileJob& j, qint64 x0, qint64 y0, int innerW, int innerH, FilterThreadWorker* worker)
{
    const int F = j.F, T = j.T, r = j.r;
    // x0 is negative for the first tile column when r > 0, so positions outside the image take the
    // nearest edge pixel. The clamped columns are worked out once for all rows.
    for (int c = 0; c < F; ++c)
        j.columns[c] = int(std::clamp<qint64>(x0 + c, 0, j.w - 1));
    for (int i = 0; i < T; ++i) {
        const qint64 y = std::clamp<qint64>(y0 + i, 0, j.h - 1);
        const quint32* line = j.src + qsizetype(y) * j.w;
        float* pa = j.alphaPlane + qsizetype(i) * F;
        float* pr = j.redPlane + qsizetype(i) * F;
        float* pg = j.greenPlane + qsizetype(i) * F;
        float* pb = j.bluePlane + qsizetype(i) * F;
        for (int c = 0; c < F; ++c) {
            const int k = j.columns[c];
            const quint32 p = line[k];
            float R = float(red(p)), G = float(green(p)), B = float(blue(p));
            if (j.boost && (R > j.threshold || G > j.threshold || B > j.threshold)) {
                const qsizetype index = qsizetype(y) * j.w + k;
                // A bright pixel in a dense bright area is left as it is.
                if (j.lights[index] < j.denseCount) {
                    const quint32 o = j.original[index];
                    R = boosted(R, float(red(o)), j.strength);
                    G = boosted(G, float(green(o)), j.strength);
                    B = boosted(B, float(blue(o)), j.strength);
                }
            }
            pa[c] = float(alpha(p));
            pr[c] = R;
            pg[c] = G;
            pb[c] = B;
        }
        if (worker->isCanceled())
            return false;
    }
    // The shape is real, so two real channels share each complex transform and stay separable.
    j.fft->transform2D(j.alphaPlane, j.redPlane, F, T, true);
    j.fft->transform2D(j.greenPlane, j.bluePlane, F, T, true);
    const qsizetype area = qsizetype(F) * T;
    const float* maskRe = j.mask;
    const float* maskIm = j.mask + area;
    for (int i = 0; i < T; ++i) {
        const qsizetype first = qsizetype(i) * F;
        // Complex product with the aperture's spectrum, done in place; x and y are copied first
        // because both results need both old values.
        for (qsizetype k = first; k < first + F; ++k) {
            const float mr = maskRe[k], mi = maskIm[k];
            const float x1 = j.alphaPlane[k], y1 = j.redPlane[k];
            j.alphaPlane[k] = x1 * mr - y1 * mi;
            j.redPlane[k] = x1 * mi + y1 * mr;
            const float x2 = j.greenPlane[k], y2 = j.bluePlane[k];
            j.greenPlane[k] = x2 * mr - y2 * mi;
            j.bluePlane[k] = x2 * mi + y2 * mr;
        }
        if (worker->isCanceled())
            return false;
    }
    if (worker->isCanceled())
        return false;
    // The sides were checked in convolveTiles, so the answer of transform2D is not tested here.
    j.fft->transform2D(j.alphaPlane, j.redPlane, F, T, false);
    j.fft->transform2D(j.greenPlane, j.bluePlane, F, T, false);
    // The shape sits at the tile's centre, so the result is shifted by half a tile each way.
    for (int i = r; i < r + innerH; ++i) {
        // The mask wraps the shifted index: with T = 64, row 40 is read from (40 + 32) & 63 = 8.
        // Starting at r skips the margin, where the circular convolution mixes in the opposite
        // edge.
        const qsizetype row = qsizetype((i + T / 2) & (T - 1)) * F;
        quint32* out = j.dst + qsizetype(y0 + i) * j.w;
        for (int c = r; c < r + innerW; ++c) {
            const qsizetype k = row + ((c + F / 2) & (F - 1));
            out[x0 + c] = argbLimited(truncByte(j.alphaPlane[k]), truncByte(j.redPlane[k]), truncByte(j.greenPlane[k]),
                                 truncByte(j.bluePlane[k]));
        }
        if (worker->isCanceled())
            return false;
    }
    return true;
}

// Mode 0.
void convolveTiles(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (!req->srcBits || !req->dstBits || req->srcWidth <= 0 || req->srcHeight <= 0 ||
        req->srcWidth != req->dstWidth || req->srcHeight != req->dstHeight)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    TileJob j;
    j.r = band.value(QStringLiteral("radius")).toInt();
    j.F = band.value(QStringLiteral("tileWidth")).toInt();
    j.T = band.value(QStringLiteral("tileHeight")).toInt();
    const int xcount = band.value(QStringLiteral("xcount")).toInt();
    j.fft = KernelRows::pointer<const BokehFft>(band, "fft");
    j.mask = KernelRows::pointer<const float>(band, "mask");
    const float bloom = band.value(QStringLiteral("bloom")).toFloat();
    j.boost = bloom != 0.0f;
    j.lights = KernelRows::pointer<const quint32>(band, "lights");
    j.original = KernelRows::pointer<const quint32>(band, "orgImage");
    // Tiles must be transforms the engine can do, with room for the margins on both sides.
    if (start >= end || j.r < 0 || xcount <= 0 || !j.fft || !j.mask || !isPowerOfTwo(j.F) || !isPowerOfTwo(j.T) ||
        j.F > j.fft->size() || j.T > j.fft->size() || j.F <= 2 * qint64(j.r) || j.T <= 2 * qint64(j.r) ||
        (j.boost && (!j.lights || !j.original)))
        return;
    j.src = reinterpret_cast<const quint32*>(req->srcBits);
    j.dst = reinterpret_cast<quint32*>(req->dstBits);
    j.w = req->srcWidth;
    j.h = req->srcHeight;
    j.threshold = band.value(QStringLiteral("bloomThreshold")).toFloat();
    // The strength grows with the radius up to 10, then stays at the bloom value: r = 5 and bloom
    // 3 give 0.5 · 2 + 1 = 2.
    j.strength = float(double(std::min(float(j.r) / 10.0f, 1.0f)) * (double(bloom) - 1.0) + 1.0);
    const double side = 2.0 * j.r + 1.0;
    // Half the window's area, rounded down: r = 5 gives 121 · 0.5, so 60. The cap keeps the
    // conversion to 32 bits in range for huge radii.
    j.denseCount = quint32(std::min(std::trunc(side * side * 0.5), double(std::numeric_limits<quint32>::max())));
    // The inner size is also the step between tiles, so their outputs meet without overlapping.
    // The check above makes both at least 1.
    const int P = j.F - 2 * j.r, Q = j.T - 2 * j.r;
    const qsizetype area = qsizetype(j.F) * j.T;
    std::vector<float> planes(size_t(4 * area));
    std::vector<int> columns(size_t(j.F));
    j.alphaPlane = planes.data();
    j.redPlane = j.alphaPlane + area;
    j.greenPlane = j.redPlane + area;
    j.bluePlane = j.greenPlane + area;
    j.columns = columns.data();
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int n = start; n < end; ++n) {
        // Tiles are numbered row by row. The last ones are cut to the image, and a number beyond
        // it gives a size of zero or less, which is skipped but still counted as progress.
        const qint64 tx = n % xcount, ty = n / xcount;
        const qint64 innerW = std::min<qint64>(P, j.w - tx * P), innerH = std::min<qint64>(Q, j.h - ty * Q);
        if (innerW > 0 && innerH > 0 &&
            !convolveTile(j, tx * P - j.r, ty * Q - j.r, int(innerW), int(innerH), worker))
            return;
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

} // namespace

void kernelBokehBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // A band without "mode" reads as 0 and convolves; other values leave everything untouched.
    switch (band.value(QStringLiteral("mode")).toInt()) {
    case 1:
        countLights(req, band, worker);
        break;
    case 0:
        convolveTiles(req, band, worker);
        break;
    default:
        break;
    }
}
