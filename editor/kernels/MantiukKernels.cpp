#include "editor/kernels/MantiukKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/Array2D.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

using KernelRows::itemBand;

using KernelRows::pointer;

int planeWidth(const QVariantMap& band)
{
    return band.value(QStringLiteral("width")).toInt();
}

// Runs row(y) over the band, stepping progress after each row when asked and stopping between
// rows once the run is canceled.
void kernelMantiukNormalizeRGBL(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    float* gray = pointer<float>(band, "gray");
    const float maxlum = band.value(QStringLiteral("maxlum")).toFloat();
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!red || !green || !blue || !gray || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float m = maxlum * 1e-7f;
    KernelRows::forEachRowIndex(req, start, end, worker, true, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            const float l = std::max(gray[i], m);
            // One reciprocal and three products instead of three divisions.
            const float q = 1.0f / l;
            red[i] = std::max(red[i], m) * q;
            green[i] = std::max(green[i], m) * q;
            blue[i] = std::max(blue[i], m) * q;
            gray[i] = std::log10(l);
        }
    });
}

void kernelMantiukGradient(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    auto* gradient = pointer<Array2D<XYGradient>>(band, "gradient");
    if (!src || !gradient || !gradient->data || gradient->cols == 0 || gradient->cols > quint64(INT_MAX) ||
        gradient->rows > quint64(INT_MAX))
        return;
    const int cols = int(gradient->cols), rows = int(gradient->rows);
    int start = 0, end = 0;
    if (!itemBand(band, rows, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, true, [&](int y) {
        const float* l = src + qsizetype(y) * cols;
        XYGradient* g = gradient->data + qsizetype(y) * cols;
        for (int x = 0; x + 1 < cols; ++x)
            g[x].gx = l[x + 1] - l[x];
        g[cols - 1].gx = 0;
        if (y + 1 < rows) {
            const float* below = l + cols;
            for (int x = 0; x < cols; ++x)
                g[x].gy = below[x] - l[x];
        } else {
            for (int x = 0; x < cols; ++x)
                g[x].gy = 0;
        }
    });
}

void kernelMantiukMultiply(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* dst = pointer<XYGradient>(band, "dst");
    const auto* src = pointer<XYGradient>(band, "src");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!dst || !src || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, false, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            dst[i].gx *= src[i].gx;
            dst[i].gy *= src[i].gy;
        }
    });
}

// Adds the divergence into "div"; given "coarse" (the half-size sum), each element starts from
// its coarse element repeated 2 x 2 instead of from what "div" held.
void kernelMantiukDivergence(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* gradient = pointer<XYGradient>(band, "gradient");
    float* div = pointer<float>(band, "div");
    const float* coarse = pointer<float>(band, "coarse");
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!gradient || !div || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    const int sw = w / 2;
    KernelRows::forEachRowIndex(req, start, end, worker, false, [&](int y) {
        const XYGradient* g = gradient + qsizetype(y) * w;
        const XYGradient* above = y > 0 ? g - w : nullptr;
        float* out = div + qsizetype(y) * w;
        if (coarse) {
            const float* c = coarse + qsizetype(y / 2) * sw;
            for (int x = 0; x < w; ++x)
                out[x] = c[x / 2];
        }
        for (int x = 0; x < w; ++x) {
            float d = g[x].gx;
            if (x > 0)
                d = g[x].gx - g[x - 1].gx;
            float e = g[x].gy;
            if (above)
                e = g[x].gy - above[x].gy;
            out[x] = out[x] + d + e;
        }
    });
}

float srgb(float c)
{
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 0.41666666f) - 0.055f;
}

// The mapped log luminance back to display colour: each ratio raised to the saturation, times
// the luminance, through the sRGB curve.
void kernelMantiukColour(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* red = pointer<float>(band, "red");
    float* green = pointer<float>(band, "green");
    float* blue = pointer<float>(band, "blue");
    const float* gray = pointer<float>(band, "gray");
    const float saturation = band.value(QStringLiteral("saturation")).toFloat();
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!red || !green || !blue || !gray || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    KernelRows::forEachRowIndex(req, start, end, worker, false, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            const float l = std::pow(10.0f, gray[i]);
            red[i] = srgb(std::pow(red[i], saturation) * l);
            green[i] = srgb(std::pow(green[i], saturation) * l);
            blue[i] = srgb(std::pow(blue[i], saturation) * l);
        }
    });
}

// a . b over one row in doubles, in eight running sums added in a fixed order: the same on every
// band count and free of one long chain of additions.
#if defined(__GNUC__)
inline __attribute__((always_inline))
#else
inline
#endif
double rowDot(const float* a, const float* b, int w)
{
    double lane[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int x = 0;
    for (; x + 8 <= w; x += 8)
        for (int k = 0; k < 8; ++k)
            lane[k] += double(a[x + k]) * double(b[x + k]);
    for (int k = 0; x < w; ++x, ++k)
        lane[k] += double(a[x]) * double(b[x]);
    return ((lane[0] + lane[4]) + (lane[1] + lane[5])) + ((lane[2] + lane[6]) + (lane[3] + lane[7]));
}

// The half-size plane, by rows of the target.
void kernelMantiukHalve(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const int sw = planeWidth(band), sh = band.value(QStringLiteral("height")).toInt();
    int start = 0, end = 0;
    if (!src || !dst || sw < 2 || sh < 2 || !itemBand(band, sh / 2, &start, &end))
        return;
    mantiukHalveRows(sw, sh, src, dst, start, end);
}

// The double-size plane of a halved one by overlapping areas, by rows of the target.
void kernelMantiukEnlarge(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const int tw = planeWidth(band), th = band.value(QStringLiteral("height")).toInt();
    int start = 0, end = 0;
    if (!src || !dst || tw < 2 || th < 2 || !itemBand(band, th, &start, &end))
        return;
    mantiukEnlargeAreaRows(tw, th, src, dst, start, end);
}

// Each gradient g becomes map(arg, g); given "weights", g goes there instead and is multiplied
// by it in the same sweep (the solver's weights and its weighted gradients).
void kernelMantiukMapGradients(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* data = pointer<XYGradient>(band, "data");
    auto* weights = pointer<XYGradient>(band, "weights");
    const auto map = reinterpret_cast<MantiukGradientMap>(pointer<void>(band, "map"));
    const float arg = band.value(QStringLiteral("arg")).toFloat();
    int start = 0, end = 0;
    if (!data || !map || !itemBand(band, INT_MAX, &start, &end))
        return;
    if (weights) {
        for (int i = start; i < end; ++i) {
            weights[i].gx = map(arg, data[i].gx);
            weights[i].gy = map(arg, data[i].gy);
            data[i].gx *= weights[i].gx;
            data[i].gy *= weights[i].gy;
        }
        return;
    }
    for (int i = start; i < end; ++i) {
        data[i].gx = map(arg, data[i].gx);
        data[i].gy = map(arg, data[i].gy);
    }
}

// Given "chain": the weighted Laplacian of a run of even levels in one sweep ("levels" of them): the
// items are rows of the coarsest; a band makes its rows there, then the rows of each finer level
// that lie under them, whose repeated base those rows are. Level 0's row dots go to "dots".
void weightedDivergenceChain(const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* chain = pointer<const MantiukChainLevel>(band, "chain");
    const int count = band.value(QStringLiteral("levels")).toInt();
    double* dots = pointer<double>(band, "dots");
    if (!chain || count < 1 || count > 16)
        return;
    int start = 0, end = 0;
    if (!itemBand(band, chain[count - 1].height, &start, &end))
        return;
    for (int k = count - 1; k >= 0; --k) {
        const MantiukChainLevel& level = chain[k];
        const int scale = 1 << (count - 1 - k);
        if (!level.plane || !level.weights || !level.coarse || !level.out || level.width <= 0 ||
            level.height != chain[count - 1].height * scale)
            return;
        mantiukWeightedDivergenceRows(level.plane, level.weights, level.coarse, true, level.out,
                                      k == 0 ? dots : nullptr, level.width, level.height, start * scale,
                                      end * scale, worker);
    }
}

// One level of the weighted Laplacian: out = base + divergence(weights x forward differences of
// plane), the gradients made on the fly instead of stored. The base is the coarser level's sum
// (each element repeated 2 x 2), a plane of this level's size, or zero. At level 0 each row's
// plane . out goes to "dots", so the solver needs no further pass for its step length.
void kernelMantiukWeightedDivergence(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (band.contains(QStringLiteral("chain"))) {
        weightedDivergenceChain(band, worker);
        return;
    }
    const float* plane = pointer<float>(band, "plane");
    const auto* weights = pointer<XYGradient>(band, "weights");
    const float* coarse = pointer<float>(band, "coarse");
    const bool repeat = band.value(QStringLiteral("repeat")).toBool();
    float* out = pointer<float>(band, "out");
    double* dots = pointer<double>(band, "dots");
    const int w = planeWidth(band);
    const int h = band.value(QStringLiteral("height")).toInt();
    int start = 0, end = 0;
    if (!plane || !weights || !out || w <= 0 || !itemBand(band, h, &start, &end))
        return;
    mantiukWeightedDivergenceRows(plane, weights, coarse, repeat, out, dots, w, h, start, end, worker);
}

// The solver's start: r = b - ap, p = r and, given "best", a copy of x there.
void solverStart(const QVariantMap& band)
{
    const float* b = pointer<float>(band, "b");
    const float* ap = pointer<float>(band, "ap");
    float* r = pointer<float>(band, "r");
    float* p = pointer<float>(band, "p");
    const float* x = pointer<float>(band, "x");
    float* best = pointer<float>(band, "best");
    int start = 0, end = 0;
    if (!b || !ap || !r || !p || !itemBand(band, INT_MAX, &start, &end))
        return;
    for (int i = start; i < end; ++i) {
        r[i] = b[i] - ap[i];
        p[i] = r[i];
    }
    if (x && best)
        std::copy(x + start, x + end, best + start);
}

#if defined(__GNUC__) && defined(__x86_64__)
inline __attribute__((always_inline))
#else
inline
#endif
void residualBody(float* r, const float* ap, double* dots, float alpha, int w, int start, int end)
{
    for (int y = start; y < end; ++y) {
        float* rr = r + qsizetype(y) * w;
        const float* a = ap + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            rr[x] = rr[x] - alpha * a[x];
        dots[y] = rowDot(rr, rr, w);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) void residualAvx2(float* r, const float* ap, double* dots, float alpha, int w,
                                                   int start, int end)
{
    residualBody(r, ap, dots, alpha, w, start, end);
}
#endif

void residualRows(float* r, const float* ap, double* dots, float alpha, int w, int start, int end)
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        residualAvx2(r, ap, dots, alpha, w, start, end);
        return;
    }
#endif
    residualBody(r, ap, dots, alpha, w, start, end);
}

// r -= alpha ap, with each row's r . r into "dots"; given "b", the start instead: r = b - ap, p = r
// and, given "best", a copy of x there (no dots).
void kernelMantiukResidual(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    if (band.contains(QStringLiteral("b"))) {
        solverStart(band);
        return;
    }
    float* r = pointer<float>(band, "r");
    const float* ap = pointer<float>(band, "ap");
    double* dots = pointer<double>(band, "dots");
    const float alpha = band.value(QStringLiteral("alpha")).toFloat();
    const int w = planeWidth(band);
    int start = 0, end = 0;
    if (!r || !ap || !dots || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    residualRows(r, ap, dots, alpha, w, start, end);
}

void advanceRange(float* x, float* p, const float* r, float alpha, float beta, qsizetype start, qsizetype end)
{
    // One sweep for both, so p is read once.
    for (qsizetype i = start; i < end; ++i) {
        const float d = p[i];
        x[i] = x[i] + alpha * d;
        p[i] = r[i] + beta * d;
    }
}

// x += alpha p, then (unless "restart") p = r + beta p. Given "half", the bands also make the
// successive halvings of the new p while its rows are still at hand: "depth" of them (1 unless
// given), the first into "half" and the further ones into the planes "halves" points to. The
// plane's "width" and "height" must then be multiples of 2 ^ depth, and the items are the rows of
// the last halving.
void kernelMantiukAdvance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* x = pointer<float>(band, "x");
    float* p = pointer<float>(band, "p");
    const float* r = pointer<float>(band, "r");
    float* half = pointer<float>(band, "half");
    float* const* halves = pointer<float* const>(band, "halves");
    const int depth = band.contains(QStringLiteral("depth")) ? band.value(QStringLiteral("depth")).toInt() : 1;
    const float alpha = band.value(QStringLiteral("alpha")).toFloat();
    const float beta = band.value(QStringLiteral("beta")).toFloat();
    const bool restart = band.value(QStringLiteral("restart")).toBool();
    int start = 0, end = 0;
    if (!x || !p || !r || !itemBand(band, INT_MAX, &start, &end))
        return;
    if (half && !restart) {
        const int w = planeWidth(band), h = band.value(QStringLiteral("height")).toInt();
        if (depth < 1 || depth > 16 || (depth > 1 && !halves))
            return;
        const int block = 1 << depth;
        if (w < block || h < block || w % block != 0 || h % block != 0)
            return;
        end = std::min(end, h / block);
        for (int y = start; y < end; ++y) {
            const qsizetype o = qsizetype(y) * block * w;
            advanceRange(x, p, r, alpha, beta, o, o + qsizetype(block) * w);
            const float* src = p;
            int sw = w, sh = h;
            for (int k = 1; k <= depth; ++k) {
                float* dst = k == 1 ? half : halves[k - 2];
                const int rows = 1 << (depth - k);
                mantiukHalveRows(sw, sh, src, dst, y * rows, (y + 1) * rows);
                src = dst;
                sw /= 2;
                sh /= 2;
            }
        }
        return;
    }
    if (restart) {
        for (int i = start; i < end; ++i)
            x[i] = x[i] + alpha * p[i];
        return;
    }
    advanceRange(x, p, r, alpha, beta, start, end);
}

} // namespace

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
#define DMX_MANTIUK_INLINE inline __attribute__((always_inline))
#define DMX_HAVE_AVX2_PATH 1
#else
#define DMX_MANTIUK_INLINE inline
#endif

// The rows of one level, one body for both roads: every operation is the same single-precision
// step on each element (no fused multiply-add), so the wider road gives the same bits.
DMX_MANTIUK_INLINE void weightedDivergenceBody(const float* plane, const XYGradient* weights, const float* coarse,
                                               bool repeat, float* out, double* dots, int w, int h, int from, int to,
                                               const FilterThreadWorker* worker)
{
    to = std::min(to, h);
    if (w <= 0 || from >= to)
        return;
    const int sw = w / 2;
    const size_t n = static_cast<size_t>(w);
    std::vector<float> gxRow(n + 1), gyRow(n), gyAbove(n), baseRow(n, 0.0f);
    for (int y = from; y < to; ++y) {
        if (worker && worker->isCanceled())
            return;
        const float* l = plane + qsizetype(y) * w;
        const XYGradient* g = weights + qsizetype(y) * w;
        float* o = out + qsizetype(y) * w;
        // The weighted gradients of this row and the one above, then the differences; split so
        // every loop is a plain run the compiler can widen.
        float* gx = gxRow.data() + 1;
        gxRow[0] = 0;
        for (int x = 0; x + 1 < w; ++x)
            gx[x] = (l[x + 1] - l[x]) * g[x].gx;
        gx[w - 1] = 0.0f * g[w - 1].gx;
        // The row above's downward gradients are those the last row made; the band's first row
        // makes them itself.
        if (y > from) {
            gyAbove.swap(gyRow);
        } else if (y > 0) {
            const XYGradient* up = g - w;
            for (int x = 0; x < w; ++x)
                gyAbove[size_t(x)] = (l[x] - l[x - w]) * up[x].gy;
        }
        if (y + 1 < h) {
            for (int x = 0; x < w; ++x)
                gyRow[size_t(x)] = (l[x + w] - l[x]) * g[x].gy;
        } else {
            for (int x = 0; x < w; ++x)
                gyRow[size_t(x)] = 0.0f * g[x].gy;
        }
        const float* b = baseRow.data();
        if (coarse && repeat) {
            const float* c = coarse + qsizetype(y / 2) * sw;
            float* base = baseRow.data();
            // By pairs, so the repeat is a plain run; the width is even when repeated.
            for (int x = 0; x < sw; ++x) {
                base[2 * x] = c[x];
                base[2 * x + 1] = c[x];
            }
        } else if (coarse) {
            b = coarse + qsizetype(y) * w;
        }
        const float* e = gyRow.data();
        const float* a = gyAbove.data();
        // d = gx[x] - gx[x - 1] but gx[0] alone at x = 0; e likewise above row 0.
        o[0] = b[0] + gx[0] + (y > 0 ? e[0] - a[0] : e[0]);
        if (y > 0) {
            for (int x = 1; x < w; ++x)
                o[x] = b[x] + (gx[x] - gx[x - 1]) + (e[x] - a[x]);
        } else {
            for (int x = 1; x < w; ++x)
                o[x] = b[x] + (gx[x] - gx[x - 1]) + e[x];
        }
        if (dots)
            dots[y] = rowDot(l, o, w);
    }
}

#ifdef DMX_HAVE_AVX2_PATH
__attribute__((target("avx2"))) void weightedDivergenceAvx2(const float* plane, const XYGradient* weights,
                                                             const float* coarse, bool repeat, float* out,
                                                             double* dots, int w, int h, int from, int to,
                                                             const FilterThreadWorker* worker)
{
    weightedDivergenceBody(plane, weights, coarse, repeat, out, dots, w, h, from, to, worker);
}
#endif

} // namespace

void mantiukWeightedDivergenceRows(const float* plane, const XYGradient* weights, const float* coarse, bool repeat,
                                   float* out, double* dots, int w, int h, int from, int to,
                                   const FilterThreadWorker* worker)
{
#ifdef DMX_HAVE_AVX2_PATH
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        weightedDivergenceAvx2(plane, weights, coarse, repeat, out, dots, w, h, from, to, worker);
        return;
    }
#endif
    weightedDivergenceBody(plane, weights, coarse, repeat, out, dots, w, h, from, to, worker);
}

void mantiukHalveRows(int sw, int sh, const float* src, float* dst, int from, int to)
{
    const int tw = sw / 2, th = sh / 2;
    if (tw <= 0 || th <= 0)
        return;
    to = std::min(to, th);
    if (sw % 2 != 0 || sh % 2 != 0) {
        mantiukShrinkAreaRows(sw, sh, src, dst, from, to);
        return;
    }
    for (int y = from; y < to; ++y) {
        const float* a = src + qint64(2 * y) * sw;
        const float* b = a + sw;
        float* out = dst + qint64(y) * tw;
        for (int x = 0; x < tw; ++x)
            out[x] = (a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) * 0.25f;
    }
}

void mantiukShrinkAreaRows(int sw, int sh, const float* src, float* dst, int from, int to)
{
    const int tw = sw / 2, th = sh / 2;
    if (tw <= 0 || th <= 0)
        return;
    to = std::min(to, th);
    const float dx = float(sw) / float(tw), dy = float(sh) / float(th);
    const float norm = 1.0f / (dx * dy);
    for (int y = from; y < to; ++y) {
        const int iy1 = int(qint64(y) * sh / th), iy2 = int(qint64(y + 1) * sh / th);
        float* out = dst + qint64(y) * tw;
        for (int x = 0; x < tw; ++x) {
            const int ix1 = int(qint64(x) * sw / tw), ix2 = int(qint64(x + 1) * sw / tw);
            float sum = 0;
            for (int iy = iy1; iy <= iy2 && iy < sh; ++iy) {
                float wy = 1.0f;
                if (iy == iy1)
                    wy = float(iy1 + 1) - float(y) * dy;
                else if (iy == iy2)
                    wy = float(y + 1) * dy - float(iy2);
                const float* row = src + qint64(iy) * sw;
                for (int ix = ix1; ix <= ix2 && ix < sw; ++ix) {
                    float wx = 1.0f;
                    if (ix == ix1)
                        wx = float(ix1 + 1) - float(x) * dx;
                    else if (ix == ix2)
                        wx = float(x + 1) * dx - float(ix2);
                    sum += row[ix] * (wy * wx);
                }
            }
            out[x] = sum * norm;
        }
    }
}

void mantiukEnlargeAreaRows(int tw, int th, const float* src, float* dst, int from, int to)
{
    const int sw = tw / 2, sh = th / 2;
    if (sw <= 0 || sh <= 0)
        return;
    to = std::min(to, th);
    const float dx = float(sw) / float(tw), dy = float(sh) / float(th);
    const float norm = 1.0f / (dx * dy);
    for (int y = from; y < to; ++y) {
        const float sy = float(y) * dy;
        const int iy1 = int(qint64(y) * sh / th);
        const int iy2 = std::min(int(qint64(y + 1) * sh / th), sh - 1);
        const float wy1 = float(iy1 + 1) - sy, wy2 = sy + dy - float(iy1 + 1);
        const float* row1 = src + qint64(iy1) * sw;
        const float* row2 = src + qint64(iy2) * sw;
        float* out = dst + qint64(y) * tw;
        for (int x = 0; x < tw; ++x) {
            const float sx = float(x) * dx;
            const int ix1 = int(qint64(x) * sw / tw);
            const int ix2 = std::min(int(qint64(x + 1) * sw / tw), sw - 1);
            const float wx1 = float(ix1 + 1) - sx, wx2 = sx + dx - float(ix1 + 1);
            out[x] = norm * (wx1 * wy1 * row1[ix1] + wx1 * wy2 * row2[ix1] + wx2 * wy1 * row1[ix2] +
                             wx2 * wy2 * row2[ix2]);
        }
    }
}

void registerMantiukKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"MantiukNormalizeRGBL", kernelMantiukNormalizeRGBL},
        {"MantiukGradient", kernelMantiukGradient},
        {"MantiukMultiply", kernelMantiukMultiply},
        {"MantiukDivergence", kernelMantiukDivergence},
        {"MantiukHalve", kernelMantiukHalve},
        {"MantiukEnlarge", kernelMantiukEnlarge},
        {"MantiukColour", kernelMantiukColour},
        {"MantiukMapGradients", kernelMantiukMapGradients},
        {"MantiukWeightedDivergence", kernelMantiukWeightedDivergence},
        {"MantiukResidual", kernelMantiukResidual},
        {"MantiukAdvance", kernelMantiukAdvance},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
