/*
 * Removes haze in separate steps that the caller runs in order, passing byte planes of one value
 * per pixel between them through pointers in the band. The darkest channel of each pixel is taken
 * first; the band's type then picks smoothing (3), holding a smoothed plane below its raw one (5),
 * measuring the airlight (6) or restoring the picture (8). Smoothing on the CPU takes two passes,
 * and the first must be finished for all rows before the second starts. Requests marked for the
 * GPU take device versions of these steps, except the airlight, which is measured on the CPU.
 */
#include "editor/kernels/DehazeKernels.h"

#include "editor/kernels/MaxGrayValue.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// Pieces of the device roads that upload a whole band of pixels stay below this many pixels.
constexpr int kPiecePixels = 0x800000;

// The settings of one call. With omega at its default of 0 the transmission is 1 for any floor up
// to 1, and restoring changes nothing.
struct DehazeParameters {
    float omega = 0.0f;
    bool inverse = false;
    bool skintones = false;
    int type = 0;
};

DehazeParameters readParameters(const QVariantMap& band)
{
    DehazeParameters p;
    const int amount = band.value(QStringLiteral("amount")).toInt();
    // The strength climbs by 0.8 per step up to 50 and by 0.5 beyond: 30 gives omega 0.24, 50
    // gives 0.4 and 100 gives 0.65.
    const float weight = float(std::max(amount - 50, 0) * 0.5 + std::min(amount, 50) * 0.8);
    p.omega = float(double(weight) / 100.0);
    p.inverse = band.value(QStringLiteral("inverse")).toBool();
    p.skintones = band.value(QStringLiteral("skintones")).toBool();
    p.type = band.value(QStringLiteral("type")).toInt();
    return p;
}

float cutoffFactor(const QVariantMap& band)
{
    const int cutoff = band.value(QStringLiteral("cutoff")).toInt();
    // A missing or zero cutoff means no scaling, not a black plane; 50 halves the smoothed values.
    return cutoff != 0 ? float(cutoff / 100.0) : 1.0f;
}

float transmissionFloor(const QVariantMap& band)
{
    const float t0 = float(band.value(QStringLiteral("tolerance")).toInt() / 100.0);
    // A missing or zero tolerance reads as 0.4, since the result is used as the lower bound of a
    // divisor.
    return t0 == 0.0f ? 0.4f : t0;
}

// A missing key yields a null pointer, which callers test before use. The plane still belongs to
// whoever put it in the band.
uchar* bytes(const QVariantMap& band, const char* key)
{
    return static_cast<uchar*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

// Truncates toward zero into a byte; NaN (a zero or negative transmission floor) gives 0.
inline int toByte(float v)
{
    // Both limits are tested before the cast, because converting an out-of-range float to int is
    // undefined.
    return v > 0.0f ? (v < 255.0f ? int(v) : 255) : 0;
}

// Mirror without repeating the edge: -1 reads 1, n reads n - 1; a length of 1 always reads 0.
inline int reflect(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i >= n)
        i = (2 * n - 1 - (i % (2 * n))) % n;
    return i;
}

// Clips the band's range to 0..size and reports whether anything is left. A missing end key reads
// as 0, so the range counts as empty.
bool bandRange(const QVariantMap& band, const char* from, const char* to, int size, int* start, int* end)
{
    *start = std::max(0, band.value(QLatin1String(from)).toInt());
    *end = std::min(band.value(QLatin1String(to)).toInt(), size);
    return *start < *end;
}

inline bool haveSize(const FilterThreadWorkerReq* req)
{
    return req->srcWidth > 0 && req->srcHeight > 0;
}

// Vertical taps of one row into buf.
void smoothRows(const uchar* src, uchar* buf, int w, int h, int start, int end, const FilterThreadWorkerReq* req,
                FilterThreadWorker* worker)
{
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // The neighbour rows may belong to another band. They are read from src, which this pass
        // leaves unchanged, and only the band's own rows of buf are written.
        const uchar* up = src + qsizetype(reflect(y - 1, h)) * w;
        const uchar* mid = src + qsizetype(y) * w;
        const uchar* down = src + qsizetype(reflect(y + 1, h)) * w;
        uchar* out = buf + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            float s = 0.0f;
            s += 0.25f * float(up[x]);
            s += 0.5f * float(mid[x]);
            s += 0.25f * float(down[x]);
            // The taps sum to 1, so the value fits a byte; the fraction is dropped. 10, 20 and 31
            // give 20.25 and so 20.
            out[x] = uchar(int(s));
        }
        worker->stepProgress(1);
    }
}

// Horizontal taps over the band's columns on every row, scaled and held below the raw channel.
void smoothColumns(const uchar* src, const uchar* buf, uchar* dst, int w, int h, int start, int end, float f,
                   const FilterThreadWorkerReq* req, FilterThreadWorker* worker)
{
    // Smoothing alone can lift a dark pixel next to bright ones; the minimum with the raw value
    // prevents that.
    auto tap = [f](const uchar* b, int left, int x, int right, uchar raw) {
        const float v = (0.25f * float(b[left]) + 0.5f * float(b[x]) + 0.25f * float(b[right])) * f;
        return uchar(toByte(std::min(v, float(raw))));
    };
    // Columns inner0 to inner1 - 1 have both neighbours in the row and need no mirroring, which
    // keeps the long middle loop free of it.
    const int inner0 = std::max(start, 1), inner1 = std::min(end, w - 1);
    // A column band still visits every row, so progress runs over the height and not over
    // start..end.
    worker->initProgress(0, h, req->progressFrom, req->progressTo);
    for (int y = 0; y < h; ++y) {
        const qsizetype o = qsizetype(y) * w;
        const uchar* b = buf + o;
        const uchar* s = src + o;
        uchar* d = dst + o;
        for (int x = start; x < std::min(end, inner0); ++x)
            d[x] = tap(b, reflect(x - 1, w), x, reflect(x + 1, w), s[x]);
        for (int x = inner0; x < inner1; ++x)
            d[x] = tap(b, x - 1, x, x + 1, s[x]);
        // Starting at the larger bound keeps a column from being done twice. With a width of 1,
        // inner0 is 1 and inner1 is 0: the first loop takes column 0 and this one takes none.
        for (int x = std::max(inner1, inner0); x < end; ++x)
            d[x] = tap(b, reflect(x - 1, w), x, reflect(x + 1, w), s[x]);
        worker->stepProgress(1);
    }
}

// Works in place on dst, which must already hold the smoothed plane. Repeating it would apply the
// cutoff again. With a factor of 0.5 and a raw value of 100, 240 becomes 100 and 80 becomes 40.
void clampSmoothed(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const uchar* src = bytes(band, "src");
    uchar* dst = bytes(band, "dst");
    int start, end;
    if (!src || !dst || !haveSize(req) || !bandRange(band, "startY", "endY", req->srcHeight, &start, &end))
        return;
    const float f = cutoffFactor(band);
    const int w = req->srcWidth;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const qsizetype o = qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            dst[o + x] = uchar(toByte(std::min(float(src[o + x]), float(dst[o + x]) * f)));
        worker->stepProgress(1);
    }
}

void measureAirlight(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const uchar* src = bytes(band, "src");
    // Here the band's airlight is a pointer to the shared result, while the restoring step reads
    // the number itself under the same key.
    auto* airlight = static_cast<int*>(qvariant_cast<void*>(band.value(QStringLiteral("airlight"))));
    int start, end;
    if (!src || !airlight || !haveSize(req) || !bandRange(band, "startY", "endY", req->srcHeight, &start, &end))
        return;
    const int w = req->srcWidth;
    int m = 0;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // Going row by row lets progress advance between the rows.
        m = std::max(m, maxGrayValue(QSize(w, 1), src + qsizetype(y) * w));
        worker->stepProgress(1);
    }
    // Bands collect their maximum in a local and take the lock once, just to merge it. The shared
    // value only rises, so it needs a starting value before the first band and is final after the
    // last one.
    QMutexLocker lock(worker->sharedMutex());
    if (m > *airlight)
        *airlight = m;
}

// Dark-channel restoration of one pixel: J = |(c - A) / t + A|, skin hues pulled back to c.
inline quint32 restorePixel(quint32 p, int dark, int airlight, float omega, float t0, bool inverse, bool skintones)
{
    const int alpha = int(p >> 24);
    const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
    const float a = float(airlight);
    // The caller must keep airlight above 0, as it divides here. A dark value of 100 under an
    // airlight of 200 and omega 0.65 gives t = 0.675, which takes a channel of 150 to 125. The
    // floor t0 limits how far dense haze is stretched.
    const float t = std::max(t0, 1.0f - float(dark) * omega / a);
    int c[3] = {r, g, b};
    if (inverse)
        for (int& v : c)
            v = 255 - v;
    int out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = toByte(std::fabs((float(c[i]) - a) / t + a));
    if (skintones) {
        int h, s, l;
        // The hue is taken from the original colour, even when the restoring runs on the inverted
        // one.
        ColorUtil::rgbToHsl(r, g, b, &h, &s, &l);
        // The shift by 15 makes the skin range continuous across 0 degrees: f from 1 to 64 covers
        // hues 346 to 359 and 0 to 49.
        const int f = (h + 15) % 360;
        if (f >= 1 && f <= 64) {
            // The weight peaks at 1 for f = 35, a hue of 20, and falls off to both sides; low
            // saturation then reduces it.
            float w = f <= 35 ? float(f) / 35.0f : float(65 - f) / 30.0f;
            w = w * float(s) / 255.0f;
            if (w > 0.0f) {
                // k is the percentage of the change that is kept: a weight of 0.25 keeps 50, and
                // from 0.5 upwards the pixel returns to c entirely.
                const int k = 100 - std::min(int(w * 200.0f), 100);
                for (int i = 0; i < 3; ++i)
                    out[i] = c[i] + (out[i] - c[i]) * k / 100;
            }
        }
    }
    if (inverse)
        for (int& v : out)
            v = 255 - v;
    // No channel may exceed alpha, as premultiplied pixels require.
    return (quint32(alpha) << 24) | (quint32(std::min(out[0], alpha)) << 16) |
           (quint32(std::min(out[1], alpha)) << 8) | quint32(std::min(out[2], alpha));
}

void restore(const FilterThreadWorkerReq* req, const QVariantMap& band, const DehazeParameters& p,
             FilterThreadWorker* worker)
{
    const uchar* dark = bytes(band, "dark");
    int start, end;
    if (!dark || !req->srcBits || !req->dstBits || !haveSize(req) ||
        !bandRange(band, "startY", "endY", std::min(req->srcHeight, req->dstHeight), &start, &end))
        return;
    const int airlight = band.value(QStringLiteral("airlight")).toInt();
    const float t0 = transmissionFloor(band);
    const int w = KernelRows::rowWidth(req);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        // The dark plane has one byte for each source pixel, so its rows are srcWidth apart even
        // if fewer columns are written.
        const uchar* d = dark + qsizetype(y) * req->srcWidth;
        // Without airlight the transmission is undefined; the picture stays as it is.
        if (airlight == 0)
            std::copy(in, in + w, out);
        else
            for (int x = 0; x < w; ++x)
                out[x] = restorePixel(in[x], d[x], airlight, p.omega, t0, p.inverse, p.skintones);
    });
}

// Does the whole smoothing in one kernel, so the band's pass, buf and row or column ranges are not
// read here.
void smoothOnGpu(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const uchar* src = bytes(band, "src");
    uchar* dst = bytes(band, "dst");
    if (!src || !dst || !haveSize(req))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("dehaze.cl"), QStringLiteral("gaussian"), w, h, 1, 1))
        return;
    size_t groupSize = 0;
    if (clGetKernelWorkGroupInfo(runner.kernelRecord(0)->kernel, runner.device(), CL_KERNEL_WORK_GROUP_SIZE,
                                 sizeof(groupSize), &groupSize, nullptr) != CL_SUCCESS) {
        // Without the group size the local buffer below cannot be sized, so the step reports a GPU
        // error and stops before any piece runs.
        worker->setGpuError(1);
        return;
    }
    const QPair<int, int> local = GpuKernelRunner::localWorkSize(groupSize);
    runner.setImages(src, dst, w, h);
    // The taps reach one row up and down, so pieces need a neighbouring row at their seams.
    runner.setMargins(1, 1);
    // Arguments are added in the order of the kernel's parameters; a change here has to be matched
    // in dehaze.cl.
    runner.addSourceArg();
    runner.addDestArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    runner.addFloatArg(cutoffFactor(band));
    // Room for the work group plus 4 in each direction: a group of 16 by 16 asks for 20 * 20 =
    // 400.
    runner.addLocalArg(quint64(local.first + 4) * quint64(local.second + 4));
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, kPiecePixels), req, worker);
}

void clampOnGpu(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const uchar* src = bytes(band, "src");
    uchar* dst = bytes(band, "dst");
    if (!src || !dst || !haveSize(req))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("dehaze.cl"), QStringLiteral("smooth"), w, h, 1, 1))
        return;
    runner.setImages(src, dst, w, h);
    // The smoothed values already in dst go up too, so the device clamps what the CPU clamps.
    runner.setDest(dst, w, h, true);
    runner.addSourceArg();
    runner.addDestArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addFloatArg(cutoffFactor(band));
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

void restoreOnGpu(FilterThreadWorkerReq* req, const QVariantMap& band, const DehazeParameters& p,
                  FilterThreadWorker* worker)
{
    const uchar* dark = bytes(band, "dark");
    if (!dark || !gpuImagesUsable(req, worker))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openGpuProgram(runner, worker, QStringLiteral("dehaze.cl"), QStringLiteral("dehaze"), w, h, 4, 2))
        return;
    runner.setImages(req->srcBits, req->dstBits, w, h);
    // The dark plane travels as an extra buffer of one byte per pixel, next to the 32-bit picture.
    runner.defineExtraBuffer(0, quint64(w) * quint64(h), 0);
    runner.setExtraData(0, dark);
    runner.addSourceArg();
    runner.addExtraArg(0, false, 1);
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    runner.addFloatArg(p.omega);
    runner.addFloatArg(transmissionFloor(band));
    runner.addIntArg(band.value(QStringLiteral("airlight")).toInt());
    runner.addIntArg(p.inverse ? 1 : 0);
    runner.addIntArg(p.skintones ? 1 : 0);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, kPiecePixels), req, worker);
}

} // namespace

void kernelDehazeDarkest(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    uchar* dst = bytes(band, "dst");
    int start, end;
    if (!dst || !req->srcBits || !haveSize(req) || !bandRange(band, "startY", "endY", req->srcHeight, &start, &end))
        return;
    // Flipping the 24 colour bits turns each channel v into 255 - v and leaves alpha alone, the
    // same inversion the restoring step uses. 0xff204060 gives 32 as it is and 159 inverted.
    const quint32 flip = band.value(QStringLiteral("inverse")).toBool() ? 0xffffffu : 0u;
    const int w = req->srcWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const quint32* in = src + qsizetype(y) * w;
        uchar* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x] ^ flip;
            out[x] = uchar(std::min({(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff}));
        }
        worker->stepProgress(1);
    }
}

void kernelDehazeNogpu(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const DehazeParameters p = readParameters(band);
    switch (p.type) {
    case 3: {
        const uchar* src = bytes(band, "src");
        uchar* buf = bytes(band, "buf");
        if (!src || !buf || !haveSize(req))
            return;
        const int w = req->srcWidth, h = req->srcHeight;
        int start, end;
        // Pass 1 is split by rows and fills buf; any other value means the second pass, which is
        // split by columns and reads buf over the full height.
        if (band.value(QStringLiteral("pass")).toInt() == 1) {
            if (bandRange(band, "startY", "endY", h, &start, &end))
                smoothRows(src, buf, w, h, start, end, req, worker);
            return;
        }
        // Only the second pass writes dst, so it is not required earlier.
        uchar* dst = bytes(band, "dst");
        if (dst && bandRange(band, "startX", "endX", w, &start, &end))
            smoothColumns(src, buf, dst, w, h, start, end, cutoffFactor(band), req, worker);
        return;
    }
    case 5:
        clampSmoothed(req, band, worker);
        return;
    case 6:
        measureAirlight(req, band, worker);
        return;
    case 8:
        restore(req, band, p, worker);
        return;
    default:
        return;
    }
}

void kernelDehaze(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // Requests without a GPU take the CPU steps with the same band, so both sides must agree on
    // the type numbers.
    if (!req->gpu) {
        kernelDehazeNogpu(req, band, worker);
        return;
    }
    const DehazeParameters p = readParameters(band);
    switch (p.type) {
    case 3:
        smoothOnGpu(req, band, worker);
        return;
    case 5:
        clampOnGpu(req, band, worker);
        return;
    case 6: {
        const uchar* src = bytes(band, "src");
        auto* airlight = static_cast<int*>(qvariant_cast<void*>(band.value(QStringLiteral("airlight"))));
        // The full plane is measured in one call, and the result replaces the old value instead of
        // being merged into it.
        if (src && airlight)
            *airlight = maxGrayValue(QSize(req->srcWidth, req->srcHeight), src);
        return;
    }
    case 8:
        restoreOnGpu(req, band, p, worker);
        return;
    default:
        return;
    }
}
