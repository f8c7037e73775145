#include "editor/kernels/WarpMeshEngine.h"

#include "imageworker/LargeBlock.h"
#include "imageworker/CubicBlend.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#include "editor/kernels/WarpEdgeBlendAvx2.h"
#define DMX_WARP_VECTOR 1
#else
#define DMX_WARP_VECTOR 0
#endif


namespace {

// A splat's reach: the bounds of its finite neighbours' positions and the largest squared distance
// from its own position.
struct NeighbourBox {
    double cx, cy;
    double left, right, top, bottom, r2 = 0;
    NeighbourBox(double x, double y) : cx(x), cy(y), left(x), right(x), top(y), bottom(y) {}
    void add(double px, double py)
    {
        if (!std::isfinite(px) || !std::isfinite(py))
            return;
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
        r2 = std::max(r2, (px - cx) * (px - cx) + (py - cy) * (py - cy));
    }
};

// The point at fraction t of a one-cubic path, as QPainterPath::pointAtPercent gives it for a
// single segment (the curve's own parameter, by de Casteljau), without measuring the curve's
// length on every call.
QPointF pointAt(const QPainterPath& path, double t)
{
    if (path.elementCount() < 4)
        return path.isEmpty() ? QPointF() : QPointF(path.elementAt(0));
    if (!(t > 0))
        t = 0;
    if (t > 1)
        t = 1;
    const QPointF p1 = path.elementAt(0), p2 = path.elementAt(1), p3 = path.elementAt(2), p4 = path.elementAt(3);
    const double m = 1.0 - t;
    auto blend = [m, t](double v1, double v2, double v3, double v4) { return cubicBlend(v1, v2, v3, v4, t, m); };
    return QPointF(blend(p1.x(), p2.x(), p3.x(), p4.x()), blend(p1.y(), p2.y(), p3.y(), p4.y()));
}

// Runs body(begin, end) over 0 .. count split into ranges of at least grain items on up to threads
// threads, the calling thread one of them. Each thread takes the next range when it is done with
// one (four ranges a thread), so a thread slowed down by other work does not hold up the end.
template <class Body>
void parallelRanges(int threads, int count, int grain, const Body& body)
{
    const int n = std::max(1, std::min(threads, count / std::max(1, grain)));
    if (n <= 1) {
        body(0, count);
        return;
    }
    const int ranges = std::max(n, std::min(4 * n, count / std::max(1, grain)));
    std::atomic<int> next{0};
    auto run = [&] {
        for (int k = next.fetch_add(1); k < ranges; k = next.fetch_add(1))
            body(int(qint64(count) * k / ranges), int(qint64(count) * (k + 1) / ranges));
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(n - 1));
    for (int t = 1; t < n; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& thread : pool)
        thread.join();
}

bool moved(const QPointF& p)
{
    return !(p == QPointF(0, 0));
}

// One source pixel's splat as the row splat found it: its box on the canvas, its displaced centre,
// its circle and its colour.
struct PixelSplat {
    int x0, x1, y0, y1;
    double cx, cy;
    float r2, inverse;
    // The source word, whose channels the splat adds.
    quint32 pixel;
};

// The circle of a splat from the largest squared distance to a neighbour: its radius squared and
// reciprocal in single precision, in which the weights are found. A circle too small (or too
// large) for that precision adds nothing.
inline bool usableRadius(float r2)
{
    return r2 >= std::numeric_limits<float>::min() && r2 <= std::numeric_limits<float>::max();
}

inline bool splatRadius(double d, float* r2, float* inverse)
{
    *r2 = float(d);
    *inverse = 1.0f / *r2;
    return usableRadius(*r2);
}

// The weights of a splat's cells come from the offsets of their columns and rows to its centre,
// found in double and rounded once, so a cell's weight does not depend on where the splat's box
// was cut (a strip's edge).
inline float offsetTo(int v, double centre)
{
    return float(double(v) - centre);
}

// A source word's channels in plane order: red, green, blue, alpha.
inline void splatChannels(quint32 p, float* out)
{
    out[0] = float((p >> 16) & 0xff);
    out[1] = float((p >> 8) & 0xff);
    out[2] = float(p & 0xff);
    out[3] = float(p >> 24);
}

// Cells x .. x1 of one canvas row (its five planes w2 floats apart). Without branches: a cell
// outside the circle gets weight 0 and keeps its sums (s x 1 + 0 is s), a covered one is cleared
// first (s x 0 + v is v), so the sums are those of the tests written out. eyy is the row's
// squared offset.
using LabelRule = WarpMeshEngine::LabelRule;

inline void splatCellsPlain(float* rowCells, uchar* rowLabels, int w2, int x, int x1, const PixelSplat& s, float eyy,
                            uchar mark, LabelRule rule)
{
    float channels[4];
    splatChannels(s.pixel, channels);
    for (; x <= x1; ++x) {
        const float ex = offsetTo(x, s.cx);
        const float t = ex * ex + eyy;
        const bool hit = t < s.r2;
        const float f = (s.r2 - t) * s.inverse;
        const float wt = hit ? f * f : 0.0f;
        const uchar old = rule == LabelRule::None ? 0 : rowLabels[x];
        const bool zeroKeeps = rule != LabelRule::ZeroCovers;
        const float keep = (!hit || (old == 0 && zeroKeeps) || old == mark) ? 1.0f : 0.0f;
        for (int k = 0; k < 4; ++k) {
            float& cell = rowCells[qsizetype(k) * w2 + x];
            cell = cell * keep + channels[k] * wt;
        }
        float& weight = rowCells[qsizetype(WarpMeshEngine::Weight) * w2 + x];
        weight = weight * keep + wt;
        if (rule != LabelRule::None)
            rowLabels[x] = hit ? mark : old;
    }
}

// The rows of each splat that its circle reaches; canvas row y is row y - bufferRow of the strip.
// The splats of a collected list.
struct SplatList {
    const PixelSplat* splats;
    bool at(size_t i, PixelSplat& s) const
    {
        s = splats[i];
        return true;
    }
};

template <class List>
void splatPixelsPlain(const List& list, size_t count, float* cells, uchar* labels, int bufferRow, int w2,
                      uchar mark, LabelRule rule)
{
    for (size_t i = 0; i < count; ++i) {
        PixelSplat s;
        if (!list.at(i, s))
            continue;
        for (int y = s.y0; y <= s.y1; ++y) {
            const float ey = offsetTo(y, s.cy);
            const float eyy = ey * ey;
            // Adding a square never lowers a sum, so such a row has no cell inside the circle.
            if (!(eyy < s.r2))
                continue;
            splatCellsPlain(cells + WarpMeshEngine::cellAt(w2, 0, y - bufferRow, 0),
                            labels + qsizetype(y - bufferRow) * w2, w2, s.x0, s.x1, s, eyy, mark, rule);
        }
    }
}

// The canvas box of a splat, from its displaced bounds: the left and top edge cut towards zero,
// the right and bottom edge rounded up, by integer conversion: without SSE4.1 std::trunc and
// std::ceil are long instruction sequences. Clamping first keeps every value an int.
inline int boxStart(double v, int limit)
{
    return int(std::min(std::max(v, 0.0), double(limit)));
}

inline int boxEnd(double v, int limit)
{
    const double c = std::min(std::max(v, -1.0e9), double(limit));
    const int i = int(c);
    return i + int(c > i);
}

// The splat boxes of columns f0 .. f1 of the middle of three rows of positions, all finite: the
// eight neighbours' bounds as canvas cells inside the canvas and rows first .. last, the largest
// square distance and its reciprocal. Min, max and the squares are the same numbers in any order.
struct ColumnBoxes {
    int* x0;
    int* x1;
    int* y0;
    int* y1;
    float* r2;
    float* inverse;
    int w2, h2, firstRow, lastRow;
};

// The splats of columns f0 .. of one row straight from the boxes found for them, as the row splat
// would collect them: pixels of another layer, without a circle or with an empty box left out.
struct SplatColumns {
    const ColumnBoxes* boxes;
    const double* cx;
    const double* cy;
    const quint32* line;
    const uchar* layer;
    int order;
    int f0;
    bool at(size_t i, PixelSplat& s) const
    {
        const int col = f0 + int(i);
        if (layer && layer[col] != order)
            return false;
        const float r2 = boxes->r2[col];
        if (!usableRadius(r2))
            return false;
        const int x0 = boxes->x0[col], x1 = boxes->x1[col], y0 = boxes->y0[col], y1 = boxes->y1[col];
        if (y0 > y1 || x0 > x1)
            return false;
        s = {x0, x1, y0, y1, cx[col], cy[col], r2, boxes->inverse[col], line[col]};
        return true;
    }
};

void neighbourBoxesPlain(const double* const* posX, const double* const* posY, int f0, int f1, const ColumnBoxes& out)
{
    const double* ax = posX[0];
    const double* ay = posY[0];
    const double* bx = posX[1];
    const double* by = posY[1];
    const double* cxs = posX[2];
    const double* cys = posY[2];
    for (int col = f0; col <= f1; ++col) {
        const double ox = bx[col], oy = by[col];
        const double nx[8] = {ax[col - 1], ax[col], ax[col + 1], bx[col - 1], bx[col + 1], cxs[col - 1], cxs[col], cxs[col + 1]};
        const double ny[8] = {ay[col - 1], ay[col], ay[col + 1], by[col - 1], by[col + 1], cys[col - 1], cys[col], cys[col + 1]};
        double l = ox, r = ox, t = oy, b = oy, d = 0;
        for (int k = 0; k < 8; ++k) {
            l = nx[k] < l ? nx[k] : l;
            r = nx[k] > r ? nx[k] : r;
            t = ny[k] < t ? ny[k] : t;
            b = ny[k] > b ? ny[k] : b;
            const double q = (nx[k] - ox) * (nx[k] - ox) + (ny[k] - oy) * (ny[k] - oy);
            d = q > d ? q : d;
        }
        out.x0[col] = boxStart(l, out.w2);
        out.x1[col] = boxEnd(r, out.w2 - 1);
        out.y0[col] = std::max(boxStart(t, out.h2), out.firstRow);
        out.y1[col] = std::min(boxEnd(b, out.h2 - 1), out.lastRow);
        splatRadius(d, out.r2 + col, out.inverse + col);
    }
}

// Displaced positions x + dx + mx, y + dy + my of columns c0 .. c1 of row y; whether all are
// finite: a sum with an infinity or a NaN makes the product with zero a NaN.
bool rowPositionsPlain(const double* rx, const double* ry, int c0, int c1, int y, double mx, double my, double* px,
                       double* py)
{
    double probe = 0;
    for (int x = c0; x <= c1; ++x) {
        px[x] = x + rx[x] + mx;
        py[x] = y + ry[x] + my;
        probe += px[x] * 0.0 + py[x] * 0.0;
    }
    return probe == 0;
}

#if DMX_WARP_VECTOR
// Four columns a step with the same sums; the probe only tells zero from not a number, in any order.
__attribute__((target("avx2"))) bool rowPositionsAvx2(const double* rx, const double* ry, int c0, int c1, int y,
                                                      double mx, double my, double* px, double* py)
{
    const __m256d lanes = _mm256_setr_pd(0, 1, 2, 3);
    const __m256d mxs = _mm256_set1_pd(mx), mys = _mm256_set1_pd(my), ys = _mm256_set1_pd(double(y));
    const __m256d zero = _mm256_setzero_pd();
    __m256d probe = zero;
    int x = c0;
    for (; x + 3 <= c1; x += 4) {
        const __m256d xs = _mm256_add_pd(_mm256_set1_pd(double(x)), lanes);
        const __m256d u = _mm256_add_pd(_mm256_add_pd(xs, _mm256_loadu_pd(rx + x)), mxs);
        const __m256d v = _mm256_add_pd(_mm256_add_pd(ys, _mm256_loadu_pd(ry + x)), mys);
        _mm256_storeu_pd(px + x, u);
        _mm256_storeu_pd(py + x, v);
        probe = _mm256_add_pd(probe, _mm256_add_pd(_mm256_mul_pd(u, zero), _mm256_mul_pd(v, zero)));
    }
    const bool rest = rowPositionsPlain(rx, ry, x, c1, y, mx, my, px, py);
    return rest && _mm256_movemask_pd(_mm256_cmp_pd(probe, zero, _CMP_EQ_OQ)) == 0xf;
}
#endif

#if DMX_WARP_VECTOR
// The same floating-point steps as the plain forms, four lanes at a time: four neighbouring
// columns, or four neighbouring cells whose twenty floats are updated as two and a half vectors.
// Multiplications and additions stay separate (no fused form), so every sum is the same.
__attribute__((target("avx2"))) void neighbourBoxesAvx2(const double* const* posX, const double* const* posY, int f0,
                                                        int f1, const ColumnBoxes& out)
{
    const __m256d zero = _mm256_setzero_pd(), low = _mm256_set1_pd(-1.0e9);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m256d w2 = _mm256_set1_pd(double(out.w2)), h2 = _mm256_set1_pd(double(out.h2));
    const __m256d right = _mm256_set1_pd(double(out.w2 - 1)), bottom = _mm256_set1_pd(double(out.h2 - 1));
    const __m128i firstRow = _mm_set1_epi32(out.firstRow), lastRow = _mm_set1_epi32(out.lastRow);
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    int col = f0;
    for (; col + 3 <= f1; col += 4) {
        const __m256d ox = _mm256_loadu_pd(posX[1] + col), oy = _mm256_loadu_pd(posY[1] + col);
        __m256d l = ox, r = ox, t = oy, b = oy, d = zero;
        // A lambda would not be built for AVX2, so the eight neighbours come from one loop.
        for (int n = 0; n < 9; ++n) {
            const int k = n / 3, o = n % 3 - 1;
            if (n == 4)
                continue;
            const __m256d nx = _mm256_loadu_pd(posX[k] + col + o), ny = _mm256_loadu_pd(posY[k] + col + o);
            l = _mm256_min_pd(l, nx);
            r = _mm256_max_pd(r, nx);
            t = _mm256_min_pd(t, ny);
            b = _mm256_max_pd(b, ny);
            const __m256d ex = _mm256_sub_pd(nx, ox), ey = _mm256_sub_pd(ny, oy);
            d = _mm256_max_pd(d, _mm256_add_pd(_mm256_mul_pd(ex, ex), _mm256_mul_pd(ey, ey)));
        }
        // boxStart and boxEnd on four lanes: the values are finite, so max and min pick as they do,
        // and a lane above its integer part adds one.
        const __m128i x0 = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(l, zero), w2));
        const __m128i y0 = _mm_max_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(t, zero), h2)), firstRow);
        const __m256d rc = _mm256_min_pd(_mm256_max_pd(r, low), right);
        const __m128i ri = _mm256_cvttpd_epi32(rc);
        const __m128i x1 = _mm_sub_epi32(
                ri, _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
                            _mm256_castpd_si256(_mm256_cmp_pd(rc, _mm256_cvtepi32_pd(ri), _CMP_GT_OQ)), evens)));
        const __m256d bc = _mm256_min_pd(_mm256_max_pd(b, low), bottom);
        const __m128i bi = _mm256_cvttpd_epi32(bc);
        const __m128i y1 = _mm_min_epi32(
                _mm_sub_epi32(bi, _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
                                          _mm256_castpd_si256(_mm256_cmp_pd(bc, _mm256_cvtepi32_pd(bi), _CMP_GT_OQ)),
                                          evens))),
                lastRow);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.x0 + col), x0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.x1 + col), x1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.y0 + col), y0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.y1 + col), y1);
        const __m128 r2 = _mm256_cvtpd_ps(d);
        _mm_storeu_ps(out.r2 + col, r2);
        _mm_storeu_ps(out.inverse + col, _mm_div_ps(one, r2));
    }
    neighbourBoxesPlain(posX, posY, col, f1, out);
}

// A splat's colour, each channel over four lanes, as planes red, green, blue and alpha.
struct SplatColour {
    __m128 channel[4];
};

// Four cells of each plane: the sums v (read from base, maybe cleared) plus channel x weight, the
// weight plane plus the weights.
__attribute__((target("avx2"))) inline void storePlanes(float* base, qsizetype plane, const __m128* v,
                                                       const SplatColour& colour, __m128 wt)
{
    for (int k = 0; k < 4; ++k)
        _mm_storeu_ps(base + k * plane, _mm_add_ps(v[k], _mm_mul_ps(colour.channel[k], wt)));
    _mm_storeu_ps(base + 4 * plane, _mm_add_ps(v[4], wt));
}

__attribute__((target("avx2"))) inline void addToPlanes(float* base, qsizetype plane, const SplatColour& colour,
                                                       __m128 wt)
{
    __m128 v[5];
    for (int k = 0; k < 5; ++k)
        v[k] = _mm_loadu_ps(base + k * plane);
    storePlanes(base, plane, v, colour, wt);
}

// The offsets of columns x .. x + 3 to a centre, found in double and rounded once as offsetTo does.
__attribute__((target("avx2"))) inline __m128 offsetsTo(int x, __m256d centre)
{
    return _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_add_pd(_mm256_set1_pd(double(x)), _mm256_setr_pd(0, 1, 2, 3)), centre));
}

template <LabelRule rule, class List>
__attribute__((target("avx2"))) void splatPixelsAvx2(const List& list, size_t count, float* cells,
                                                     uchar* labels, int bufferRow, int bufferLast, int w2, uchar mark)
{
    // Four neighbouring cells of a plane are one vector; the weights are those of splatCellsPlain,
    // the same single-precision steps lane by lane (no fused multiply-add).
    const __m128 lanes = _mm_setr_ps(0, 1, 2, 3);
    const __m128i zero = _mm_setzero_si128();
    const __m128i marks = _mm_set1_epi32(mark);
    const __m128 one = _mm_set1_ps(1.0f);
    const qsizetype plane = w2;
    for (size_t i = 0; i < count; ++i) {
        PixelSplat s;
        if (!list.at(i, s))
            continue;
        // The channels straight from the word's bytes b, g, r, a: the same whole numbers as
        // splatChannels gives, each spread over four lanes.
        const __m128 bgra = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(s.pixel))));
        const SplatColour colour{{_mm_shuffle_ps(bgra, bgra, 0xaa), _mm_shuffle_ps(bgra, bgra, 0x55),
                                  _mm_shuffle_ps(bgra, bgra, 0x00), _mm_shuffle_ps(bgra, bgra, 0xff)}};
        const __m128 r2 = _mm_set1_ps(s.r2), inverse = _mm_set1_ps(s.inverse);
        const __m256d cx = _mm256_set1_pd(s.cx);
        const __m128 lastColumn = _mm_set1_ps(float(s.x1 - s.x0));
        const __m128 columnsIn = _mm_cmple_ps(lanes, lastColumn);
        // The common splat without labels, at most four by four cells: the squares of its columns and
        // rows found once, rows past the box given an infinite offset, so their cells get weight +0
        // (outside every circle) and keep their sums (s + 0 is s): the sums are those of the loop
        // below. Where the buffer holds all four rows they are all visited, so no branch depends on
        // how many rows the circle reaches (such branches often mispredict); else the rows inside
        // the circle, one run as the squares grow away from the centre.
        if (rule == LabelRule::None && s.x1 - s.x0 <= 3 && s.x0 + 3 < w2 && s.y1 - s.y0 <= 3) {
            const __m128 ex = offsetsTo(s.x0, cx);
            const __m128 dxx = _mm_mul_ps(ex, ex);
            const __m128 ey = offsetsTo(s.y0, _mm256_set1_pd(s.cy));
            const __m128 rowsIn = _mm_cmple_ps(lanes, _mm_set1_ps(float(s.y1 - s.y0)));
            const __m128 eys =
                    _mm_blendv_ps(_mm_set1_ps(std::numeric_limits<float>::infinity()), _mm_mul_ps(ey, ey), rowsIn);
            int ka = 0, kb = 3;
            if (s.y0 + 3 > bufferLast) {
                const int rowMask = _mm_movemask_ps(_mm_cmplt_ps(eys, r2));
                if (!rowMask)
                    continue;
                ka = __builtin_ctz(unsigned(rowMask));
                kb = 31 - __builtin_clz(unsigned(rowMask));
            }
            alignas(16) float eyy[4];
            _mm_store_ps(eyy, eys);
            if (ka == 0 && kb == 3) {
                // Two rows a step, one in each half of a 256-bit vector: the same lanes' steps.
                const __m256 dxx2 = _mm256_set_m128(dxx, dxx);
                const __m256 r2s = _mm256_set_m128(r2, r2), inverses = _mm256_set_m128(inverse, inverse);
                const __m256 in2 = _mm256_set_m128(columnsIn, columnsIn);
                __m256 channels[4];
                for (int k = 0; k < 4; ++k)
                    channels[k] = _mm256_set_m128(colour.channel[k], colour.channel[k]);
                float* base = cells + WarpMeshEngine::cellAt(w2, s.x0, s.y0 - bufferRow, 0);
                for (int k = 0; k < 4; k += 2, base += 10 * plane) {
                    const __m256 t = _mm256_add_ps(dxx2, _mm256_set_m128(_mm_set1_ps(eyy[k + 1]), _mm_set1_ps(eyy[k])));
                    const __m256 hit = _mm256_and_ps(_mm256_cmp_ps(t, r2s, _CMP_LT_OQ), in2);
                    const __m256 f = _mm256_mul_ps(_mm256_sub_ps(r2s, t), inverses);
                    const __m256 wt = _mm256_and_ps(_mm256_mul_ps(f, f), hit);
                    float* next = base + 5 * plane;
                    for (int c = 0; c < 5; ++c) {
                        const __m256 v = _mm256_loadu2_m128(next + c * plane, base + c * plane);
                        const __m256 sum = _mm256_add_ps(v, c < 4 ? _mm256_mul_ps(channels[c], wt) : wt);
                        _mm256_storeu2_m128(next + c * plane, base + c * plane, sum);
                    }
                }
                continue;
            }
            float* base = cells + WarpMeshEngine::cellAt(w2, s.x0, s.y0 + ka - bufferRow, 0);
            for (int k = ka; k <= kb; ++k, base += 5 * plane) {
                const __m128 t = _mm_add_ps(dxx, _mm_set1_ps(eyy[k]));
                const __m128 hit = _mm_and_ps(_mm_cmplt_ps(t, r2), columnsIn);
                const __m128 f = _mm_mul_ps(_mm_sub_ps(r2, t), inverse);
                const __m128 wt = _mm_and_ps(_mm_mul_ps(f, f), hit);
                addToPlanes(base, plane, colour, wt);
            }
            continue;
        }
        for (int y = s.y0; y <= s.y1; ++y) {
            const float ey = offsetTo(y, s.cy);
            const float eyy = ey * ey;
            if (!(eyy < s.r2))
                continue;
            float* rowCells = cells + WarpMeshEngine::cellAt(w2, 0, y - bufferRow, 0);
            uchar* rowLabels = labels + qsizetype(y - bufferRow) * w2;
            const __m128 eys = _mm_set1_ps(eyy);
            int x = s.x0;
            // Whole groups of four inside the row; cells past x1 get weight 0 and keep their values.
            for (; x <= s.x1 && x + 3 < w2; x += 4) {
                const __m128 columns = _mm_add_ps(_mm_set1_ps(float(x - s.x0)), lanes);
                const __m128 ex = offsetsTo(x, cx);
                const __m128 t = _mm_add_ps(_mm_mul_ps(ex, ex), eys);
                const __m128 inside = _mm_cmple_ps(columns, lastColumn);
                const __m128 hit = _mm_and_ps(_mm_cmplt_ps(t, r2), inside);
                const int hits = _mm_movemask_ps(hit);
                if (!hits)
                    continue;
                const __m128 f = _mm_mul_ps(_mm_sub_ps(r2, t), inverse);
                const __m128 wt = _mm_and_ps(_mm_mul_ps(f, f), hit);
                float* base = rowCells + x;
                __m128 v[5];
                for (int k = 0; k < 5; ++k)
                    v[k] = _mm_loadu_ps(base + k * plane);
                quint32 oldWord = 0;
                if (rule != LabelRule::None) {
                    std::memcpy(&oldWord, rowLabels + x, 4);
                    const __m128i old = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(oldWord)));
                    const __m128i kept = rule == LabelRule::ZeroCovers
                                                 ? _mm_cmpeq_epi32(old, marks)
                                                 : _mm_or_si128(_mm_cmpeq_epi32(old, zero), _mm_cmpeq_epi32(old, marks));
                    const __m128 keepMask = _mm_or_ps(_mm_andnot_ps(hit, _mm_castsi128_ps(_mm_set1_epi32(-1))),
                                                      _mm_castsi128_ps(kept));
                    // A sum times 1 is the sum: only cells another label holds need the product.
                    if (_mm_movemask_ps(keepMask) != 0xf) {
                        const __m128 keep = _mm_and_ps(keepMask, one);
                        for (__m128& sum : v)
                            sum = _mm_mul_ps(sum, keep);
                    }
                }
                storePlanes(base, plane, v, colour, wt);
                if (rule != LabelRule::None) {
                    // Labels of the hit cells become the mark, the others stay.
                    quint32 hitBytes = 0;
                    for (int k = 0; k < 4; ++k)
                        hitBytes |= (hits >> k & 1) ? quint32(0xff) << (8 * k) : 0u;
                    const quint32 newWord = (oldWord & ~hitBytes) | (quint32(mark) * 0x01010101u & hitBytes);
                    std::memcpy(rowLabels + x, &newWord, 4);
                }
            }
            if (x <= s.x1)
                splatCellsPlain(rowCells, rowLabels, w2, x, s.x1, s, eyy, mark, rule);
        }
    }
}

std::atomic<bool> vectorRoadsAllowed{true};

bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available && vectorRoadsAllowed.load(std::memory_order_relaxed);
}
#endif

// One row of the tables' blend, as "calc" writes it: zero plus the row tables' blend plus the
// column tables'. t is a column's fraction of the width, ty the row's of the height.
struct TableRow {
    int w;
    bool rows, cols;
    double ty, lx, ly0, rx, ry;
    const QPointF* top;
    const QPointF* bottom;
    // x / (w - 1) of every column, or null for the division on the spot.
    const double* fraction;
};

inline double columnFraction(const TableRow& f, int x)
{
    return f.fraction ? f.fraction[x] : f.w > 1 ? x / (f.w - 1.0) : 0.0;
}

void tableRowPlain(const TableRow& f, int c0, int c1, double* outX, double* outY)
{
    for (int x = c0; x <= c1; ++x) {
        double ddx = 0, ddy = 0;
        if (f.rows) {
            const double t = columnFraction(f, x);
            ddx += f.rx * t + (1 - t) * f.lx;
            ddy += (1 - t) * f.ly0 + f.ry * t;
        }
        if (f.cols) {
            ddx += f.bottom[x].x() * f.ty + (1 - f.ty) * f.top[x].x();
            ddy += f.bottom[x].y() * f.ty + (1 - f.ty) * f.top[x].y();
        }
        outX[x - c0] = ddx;
        outY[x - c0] = ddy;
    }
}

#if DMX_WARP_VECTOR
// columnFraction of columns x .. x + 3 (at xs), zero where the row does not blend them.
__attribute__((target("avx2"))) inline __m256d columnFractions4(const TableRow& f, int x, __m256d xs, __m256d span)
{
    if (!f.rows)
        return _mm256_setzero_pd();
    return f.fraction ? _mm256_loadu_pd(f.fraction + x) : _mm256_div_pd(xs, span);
}

// Four columns a step with the same products and sums; the rest by the plain loop.
__attribute__((target("avx2"))) void tableRowAvx2(const TableRow& f, int c0, int c1, double* outX, double* outY)
{
    int x = c0;
    if (f.w > 1) {
        const __m256d lanes = _mm256_setr_pd(0, 1, 2, 3);
        const __m256d span = _mm256_set1_pd(f.w - 1.0);
        const WarpEdgeBlend4 blend = warpEdgeBlend4(f);
        for (; x + 3 <= c1; x += 4) {
            const __m256d xs = _mm256_add_pd(_mm256_set1_pd(double(x)), lanes);
            __m256d ddx, ddy;
            warpBlendColumns4(f, blend, x, columnFractions4(f, x, xs, span), ddx, ddy);
            _mm256_storeu_pd(outX + (x - c0), ddx);
            _mm256_storeu_pd(outY + (x - c0), ddy);
        }
    }
    tableRowPlain(f, x, c1, outX + (x - c0), outY + (x - c0));
}
#endif

void tableRow(const TableRow& f, int c0, int c1, double* outX, double* outY)
{
#if DMX_WARP_VECTOR
    if (hasAvx2()) {
        tableRowAvx2(f, c0, c1, outX, outY);
        return;
    }
#endif
    tableRowPlain(f, c0, c1, outX, outY);
}

// Displaced positions x + dx + mx, y + dy + my of columns c0 .. c1 straight from the tables, with the
// blend of tableRow; whether all are finite, as rowPositions tells it.
bool tablePositionsPlain(const TableRow& f, int c0, int c1, int y, double mx, double my, double* px, double* py)
{
    double probe = 0;
    for (int x = c0; x <= c1; ++x) {
        double ddx, ddy;
        tableRowPlain(f, x, x, &ddx, &ddy);
        px[x] = x + ddx + mx;
        py[x] = y + ddy + my;
        probe += px[x] * 0.0 + py[x] * 0.0;
    }
    return probe == 0;
}

#if DMX_WARP_VECTOR
__attribute__((target("avx2"))) bool tablePositionsAvx2(const TableRow& f, int c0, int c1, int y, double mx, double my,
                                                        double* px, double* py)
{
    int x = c0;
    const __m256d zero = _mm256_setzero_pd();
    __m256d probe = zero;
    if (f.w > 1) {
        const __m256d lanes = _mm256_setr_pd(0, 1, 2, 3);
        const __m256d span = _mm256_set1_pd(f.w - 1.0);
        const WarpEdgeBlend4 blend = warpEdgeBlend4(f);
        const __m256d mxs = _mm256_set1_pd(mx), mys = _mm256_set1_pd(my), ys = _mm256_set1_pd(double(y));
        for (; x + 3 <= c1; x += 4) {
            const __m256d xs = _mm256_add_pd(_mm256_set1_pd(double(x)), lanes);
            __m256d ddx, ddy;
            warpBlendColumns4(f, blend, x, columnFractions4(f, x, xs, span), ddx, ddy);
            const __m256d u = _mm256_add_pd(_mm256_add_pd(xs, ddx), mxs);
            const __m256d v = _mm256_add_pd(_mm256_add_pd(ys, ddy), mys);
            _mm256_storeu_pd(px + x, u);
            _mm256_storeu_pd(py + x, v);
            probe = _mm256_add_pd(probe, _mm256_add_pd(_mm256_mul_pd(u, zero), _mm256_mul_pd(v, zero)));
        }
    }
    const bool rest = tablePositionsPlain(f, x, c1, y, mx, my, px, py);
    return rest && _mm256_movemask_pd(_mm256_cmp_pd(probe, zero, _CMP_EQ_OQ)) == 0xf;
}
#endif

bool tablePositions(const TableRow& f, int c0, int c1, int y, double mx, double my, double* px, double* py)
{
#if DMX_WARP_VECTOR
    if (hasAvx2())
        return tablePositionsAvx2(f, c0, c1, y, mx, my, px, py);
#endif
    return tablePositionsPlain(f, c0, c1, y, mx, my, px, py);
}

bool rowPositions(const double* rx, const double* ry, int c0, int c1, int y, double mx, double my, double* px,
                  double* py)
{
#if DMX_WARP_VECTOR
    if (hasAvx2())
        return rowPositionsAvx2(rx, ry, c0, c1, y, mx, my, px, py);
#endif
    return rowPositionsPlain(rx, ry, c0, c1, y, mx, my, px, py);
}

void neighbourBoxes(const double* const* posX, const double* const* posY, int f0, int f1, const ColumnBoxes& out)
{
#if DMX_WARP_VECTOR
    if (hasAvx2()) {
        neighbourBoxesAvx2(posX, posY, f0, f1, out);
        return;
    }
#endif
    neighbourBoxesPlain(posX, posY, f0, f1, out);
}

template <class List>
void splatPixels(const List& list, size_t count, float* cells, uchar* labels, int bufferRow, int bufferLast, int w2,
                 uchar mark, LabelRule rule)
{
#if DMX_WARP_VECTOR
    if (hasAvx2()) {
        if (rule == LabelRule::None)
            splatPixelsAvx2<LabelRule::None>(list, count, cells, labels, bufferRow, bufferLast, w2, mark);
        else if (rule == LabelRule::ZeroCovers)
            splatPixelsAvx2<LabelRule::ZeroCovers>(list, count, cells, labels, bufferRow, bufferLast, w2, mark);
        else
            splatPixelsAvx2<LabelRule::Keep>(list, count, cells, labels, bufferRow, bufferLast, w2, mark);
        return;
    }
#endif
    splatPixelsPlain(list, count, cells, labels, bufferRow, w2, mark, rule);
}

} // namespace

bool WarpMeshEngine::useVectorRoads(bool allowed)
{
#if DMX_WARP_VECTOR
    vectorRoadsAllowed.store(allowed);
    return allowed && __builtin_cpu_supports("avx2");
#else
    Q_UNUSED(allowed);
    return false;
#endif
}

bool WarpMeshEngine::vectorRoads()
{
#if DMX_WARP_VECTOR
    return hasAvx2();
#else
    return false;
#endif
}

void* WarpMeshEngine::allocateZeroed(size_t count, size_t size)
{
    if (count == 0 || size == 0 || count > std::numeric_limits<size_t>::max() / size)
        return nullptr;
    void* block = std::calloc(count, size);
    // A block this large is fresh pages of its own mapping: on huge pages its first writes fault
    // once per 2 MB instead of once per 4 KB. Where memory is fragmented such a fault compacts it
    // first, so the smaller blocks (strips, tables) stay on small pages.
    constexpr size_t hugeFrom = size_t(32) << 20;
    if (count * size >= hugeFrom)
        adviseHugePages(block, count * size);
    return block;
}

namespace {

// Row y of the tables as fieldRow and the row splats read them.
TableRow tableRowOf(const WarpMeshEngine* e, int y)
{
    const int w = e->size().width(), h = e->size().height();
    // Tables of the wrong length count as absent, as in "calc".
    const bool rows = e->right.size() == size_t(h) && e->left.size() == size_t(h);
    const bool cols = e->bottom.size() == size_t(w) && e->top.size() == size_t(w);
    return TableRow{w,
                    rows,
                    cols,
                    h > 1 ? y / (h - 1.0) : 0.0,
                    rows ? e->left[size_t(y)].x() : 0,
                    rows ? e->left[size_t(y)].y() : 0,
                    rows ? e->right[size_t(y)].x() : 0,
                    rows ? e->right[size_t(y)].y() : 0,
                    cols ? e->top.data() : nullptr,
                    cols ? e->bottom.data() : nullptr,
                    e->columnFractions()};
}

} // namespace

void WarpMeshEngine::setImageSize(const QSize& size, FieldStorage storage)
{
    m_size = size.isValid() ? size : QSize();
    m_canvasSize = QSize();
    m_canvas.reset();
    m_labels.reset();
    m_fromTables = storage == FieldStorage::FromTables && planeSize() > 0;
    m_displacement.reset(planeSize() > 0 && !m_fromTables
                                 ? static_cast<double*>(allocateZeroed(size_t(2 * planeSize()), sizeof(double)))
                                 : nullptr);
    m_fieldTouched = false;
    // A column's fraction of the width, as "calc" divides it.
    m_fraction.clear();
    if (m_fromTables && m_size.width() > 1) {
        m_fraction.resize(size_t(m_size.width()));
        for (int x = 0; x < m_size.width(); ++x)
            m_fraction[size_t(x)] = x / (m_size.width() - 1.0);
    }
    forgetRowExtents();
}

void WarpMeshEngine::fieldRow(int y, int c0, int c1, double* outX, double* outY) const
{
    const int w = m_size.width(), h = m_size.height();
    c0 = std::max(c0, 0);
    c1 = std::min(c1, w - 1);
    if (y < 0 || y >= h || c0 > c1)
        return;
    if (m_displacement) {
        const qsizetype at = qsizetype(y) * w;
        std::copy(m_displacement.get() + at + c0, m_displacement.get() + at + c1 + 1, outX);
        std::copy(m_displacement.get() + planeSize() + at + c0, m_displacement.get() + planeSize() + at + c1 + 1, outY);
        return;
    }
    if (m_fromTables)
        tableRow(tableRowOf(this, y), c0, c1, outX, outY);
}

void WarpMeshEngine::forgetRowExtents()
{
    rowTop.assign(size_t(std::max(0, m_size.height())), std::numeric_limits<float>::quiet_NaN());
    rowBottom.assign(rowTop.size(), std::numeric_limits<float>::quiet_NaN());
    blockTop.assign(rowTop.size() * size_t(blockCount()), std::numeric_limits<float>::quiet_NaN());
    blockBottom.assign(blockTop.size(), std::numeric_limits<float>::quiet_NaN());
}

void WarpMeshEngine::releaseField(int threads)
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    const size_t bytes = m_displacement ? size_t(2 * planeSize()) * sizeof(double) : 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    const size_t page = pageSize > 0 ? size_t(pageSize) : 4096;
    constexpr size_t chunk = size_t(16) << 20;
    if (bytes >= 4 * chunk) {
        const auto base = reinterpret_cast<uintptr_t>(m_displacement.get());
        const uintptr_t first = (base + page - 1) & ~uintptr_t(page - 1);
        const uintptr_t last = (base + bytes) & ~uintptr_t(page - 1);
        const int chunks = int((last - first + chunk - 1) / chunk);
        // The block is freed right after, so its pages may go without being written back.
        parallelRanges(threads, chunks, 1, [&](int begin, int end) {
            const uintptr_t from = first + uintptr_t(begin) * chunk;
            const uintptr_t to = std::min(last, first + uintptr_t(end) * chunk);
            if (to > from)
                madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        });
    }
#else
    Q_UNUSED(threads);
#endif
    m_displacement.reset();
    m_fromTables = false;
    m_fieldTouched = false;
}

void WarpMeshEngine::setScale(double scaleX, double scaleY)
{
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

void WarpMeshEngine::setCorners(const QPointF& tl, const QPointF& tr, const QPointF& br, const QPointF& bl)
{
    topLeft = tl;
    topRight = tr;
    bottomRight = br;
    bottomLeft = bl;
}

void WarpMeshEngine::setEdgeHandles(const QPointF* handles)
{
    if (!handles)
        return;
    left1 = handles[0];
    left2 = handles[1];
    right1 = handles[2];
    right2 = handles[3];
    top1 = handles[4];
    top2 = handles[5];
    bottom1 = handles[6];
    bottom2 = handles[7];
}

bool WarpMeshEngine::hasTopBottomOffsets() const
{
    return moved(bottomLeft) || moved(bottomRight) || moved(bottom1) || moved(bottom2) || moved(topLeft) ||
           moved(topRight) || moved(top1) || moved(top2);
}

bool WarpMeshEngine::hasLeftRightOffsets() const
{
    return moved(topRight) || moved(bottomRight) || moved(right1) || moved(right2) || moved(topLeft) ||
           moved(bottomLeft) || moved(left1) || moved(left2);
}

void WarpMeshEngine::prepare()
{
    if (m_displacement && m_fieldTouched)
        std::fill(m_displacement.get(), m_displacement.get() + 2 * planeSize(), 0.0);
    m_fieldTouched = false;
    forgetRowExtents();
    buildEdgeCurves();
    buildRowTables();
    buildColumnTables();
}

void WarpMeshEngine::buildEdgeCurves()
{
    const double W = m_size.width(), H = m_size.height();
    const QPointF tl = scaled(topLeft), tr = scaled(topRight), bl = scaled(bottomLeft), br = scaled(bottomRight);
    const QPointF l1 = scaled(left1), l2 = scaled(left2), r1 = scaled(right1), r2 = scaled(right2);
    const QPointF t1 = scaled(top1), t2 = scaled(top2), b1 = scaled(bottom1), b2 = scaled(bottom2);
    auto curve = [](const QPointF& c1, const QPointF& c2, const QPointF& end) {
        QPainterPath path(QPointF(0, 0));
        path.cubicTo(c1, c2, end);
        return path;
    };
    // Control points at thirds of the undisplaced edge (W/3, not (W - 1)/3).
    leftCurve = curve(QPointF(l1.x() - tl.x(), l1.y() + H / 3 - tl.y()),
                      QPointF(l2.x() - tl.x(), l2.y() + 2 * H / 3 - tl.y()),
                      QPointF(bl.x() - tl.x(), H - 1 + bl.y() - tl.y()));
    rightCurve = curve(QPointF(r1.x() - tr.x(), r1.y() + H / 3 - tr.y()),
                       QPointF(r2.x() - tr.x(), r2.y() + 2 * H / 3 - tr.y()),
                       QPointF(br.x() - tr.x(), H - 1 + br.y() - tr.y()));
    topCurve = curve(QPointF(t1.x() + W / 3 - tl.x(), t1.y() - tl.y()),
                     QPointF(t2.x() + 2 * W / 3 - tl.x(), t2.y() - tl.y()),
                     QPointF(W - 1 + tr.x() - tl.x(), tr.y() - tl.y()));
    bottomCurve = curve(QPointF(b1.x() + W / 3 - bl.x(), b1.y() - bl.y()),
                        QPointF(b2.x() + 2 * W / 3 - bl.x(), b2.y() - bl.y()),
                        QPointF(W - 1 + br.x() - bl.x(), br.y() - bl.y()));
}

void WarpMeshEngine::buildRowTables()
{
    left.clear();
    right.clear();
    const int H = m_size.height();
    if (!hasLeftRightOffsets() || H <= 0)
        return;
    const QPointF tl = scaled(topLeft), tr = scaled(topRight), bl = scaled(bottomLeft), br = scaled(bottomRight);
    left.resize(size_t(H));
    right.resize(size_t(H));
    for (int i = 0; i < H; ++i) {
        const double o = H > 1 ? double(i) / (H - 1) : 0.0;
        const QPointF p = pointAt(leftCurve, o);
        const QPointF q = pointAt(rightCurve, o);
        // Horizontal displacement, and the vertical deviation from the chord between the corners.
        left[size_t(i)] = QPointF(tl.x() + p.x(), tl.y() + p.y() - ((H - 1 + bl.y() - tl.y()) * o + tl.y()));
        right[size_t(i)] = QPointF(tr.x() + q.x(), tr.y() + q.y() - ((H - 1 + br.y() - tr.y()) * o + tr.y()));
    }
}

void WarpMeshEngine::buildColumnTables()
{
    top.clear();
    bottom.clear();
    const int W = m_size.width();
    if (!hasTopBottomOffsets() || W <= 0)
        return;
    const QPointF tl = scaled(topLeft), tr = scaled(topRight), bl = scaled(bottomLeft), br = scaled(bottomRight);
    top.resize(size_t(W));
    bottom.resize(size_t(W));
    for (int i = 0; i < W; ++i) {
        const double o = W > 1 ? double(i) / (W - 1) : 0.0;
        const QPointF p = pointAt(topCurve, o);
        const QPointF q = pointAt(bottomCurve, o);
        top[size_t(i)] = QPointF(tl.x() + p.x() - ((W - 1 + tr.x() - tl.x()) * o + tl.x()), tl.y() + p.y());
        bottom[size_t(i)] = QPointF(bl.x() + q.x() - ((W - 1 + br.x() - bl.x()) * o + bl.x()), bl.y() + q.y());
    }
}

void WarpMeshEngine::allocateCanvas(int width, int height, int threads)
{
    m_canvasSize = QSize(std::max(width, 0), std::max(height, 0));
    const size_t cells = size_t(canvasPlaneSize());
    m_canvas.reset(cells ? static_cast<float*>(allocateZeroed(5 * cells, sizeof(float))) : nullptr);
    m_labels.reset(cells ? static_cast<uchar*>(allocateZeroed(cells, 1)) : nullptr);
    if (!m_canvas || !m_labels) {
        m_canvas.reset();
        m_labels.reset();
        m_canvasSize = QSize();
        return;
    }
    // The splats read a cell before writing it. Untouched zero pages read first are mapped to the
    // shared zero page and copied on the first write, with a TLB flush on every processor each
    // time; one zero written into every page first, on several threads, gives each page its own
    // zeroed frame at once.
    const qsizetype w2 = m_canvasSize.width();
    auto* canvas = reinterpret_cast<uchar*>(m_canvas.get());
    uchar* labels = m_labels.get();
    parallelRanges(threads, m_canvasSize.height(), 16, [&](int begin, int end) {
        auto touch = [](uchar* from, uchar* to) {
            constexpr uintptr_t page = 4096;
            auto* p = reinterpret_cast<volatile uchar*>((reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1));
            if (from < to)
                *reinterpret_cast<volatile uchar*>(from) = 0;
            for (; p < to; p += page)
                *p = 0;
        };
        touch(canvas + 5 * sizeof(float) * size_t(w2) * size_t(begin), canvas + 5 * sizeof(float) * size_t(w2) * size_t(end));
        touch(labels + w2 * begin, labels + w2 * end);
    });
}

QPointF WarpMeshEngine::displacementAt(const QPointF& point) const
{
    const double W = std::max(1, m_size.width()), H = std::max(1, m_size.height());
    const double u = point.x() / W, v = point.y() / H;
    const QPointF tl = scaled(topLeft), tr = scaled(topRight), bl = scaled(bottomLeft), br = scaled(bottomRight);
    const QPointF L = pointAt(leftCurve, v), R = pointAt(rightCurve, v);
    const QPointF T = pointAt(topCurve, u), B = pointAt(bottomCurve, u);
    const double x = (tl.x() + L.x()) * (1 - u) + (tr.x() + R.x()) * u +
                     (bl.x() + B.x() - ((W - 1 + br.x() - bl.x()) * u + bl.x())) * v +
                     (tl.x() + T.x() - ((W + tr.x() - tl.x()) * u + tl.x())) * (1 - v);
    const double y = (tr.y() + R.y() - ((H + br.y() - tr.y()) * v + tr.y())) * u +
                     (tl.y() + L.y() - ((H + bl.y() - tl.y()) * v + tl.y())) * (1 - u) + (tl.y() + T.y()) * (1 - v) +
                     (bl.y() + B.y()) * v;
    return QPointF(x, y);
}

namespace {

// A row of the field, indexed by column.
struct FieldRow {
    const double* dx;
    const double* dy;
};

// A row's leftward run from the centre column stops at column c when c's left neighbour does not
// lie left of it, or the neighbouring row's does not while the row bends there by more than a
// quarter pixel; the run ends there, or at column 1 when nothing stops it. Rightward the same.
inline bool leftRunBreaks(const FieldRow& row, const FieldRow& n, int c)
{
    const double here = c + row.dx[c];
    return (c - 1) + row.dx[c - 1] >= here ||
           ((c - 1) + n.dx[c - 1] >= here && std::abs(row.dy[c - 1] - row.dy[c]) > 0.25);
}

inline bool rightRunBreaks(const FieldRow& row, const FieldRow& n, int c)
{
    const double here = c + row.dx[c];
    return (c + 1) + row.dx[c + 1] <= here ||
           ((c + 1) + n.dx[c + 1] <= here && std::abs(row.dy[c + 1] - row.dy[c]) > 0.25);
}

// One column part of the walks: columns first .. last, each against its neighbour at side.
struct ColumnPart {
    int first, last, side;
};

// Whether the walk of column k stops at row r, stepping to row r + step (next).
inline bool columnWalkStops(const FieldRow& here, const FieldRow& next, int k, int m, int r, int step)
{
    const double y = r + here.dy[k];
    const double ny = (r + step) + next.dy[k], nm = (r + step) + next.dy[m];
    const bool sideways = std::abs(next.dx[k] - here.dx[k]) > 0.25;
    return step < 0 ? (y <= ny || (y <= nm && sideways)) : (ny <= y || (nm <= y && sideways));
}

int leftRunEndPlain(const FieldRow& row, const FieldRow& n, int from)
{
    for (int c = from; c > 1; --c)
        if (leftRunBreaks(row, n, c))
            return c;
    return 1;
}

int rightRunEndPlain(const FieldRow& row, const FieldRow& n, int from, int w)
{
    for (int c = from; c < w - 2; ++c)
        if (rightRunBreaks(row, n, c))
            return c;
    return w - 2;
}

// A row range is visited top to bottom: above the centre the last stop seen is the nearest to it,
// below the centre the first.
inline void keepStop(int* out, int r, int step, bool stop)
{
    if (stop && (step < 0 || *out == INT_MAX))
        *out = r;
}

// These return whether any column stops at the row.
bool columnStopsPlain(const ColumnPart& part, const FieldRow& here, const FieldRow& next, int r, int step, int from,
                      int* out)
{
    bool any = false;
    for (int k = from; k <= part.last; ++k) {
        const bool stop = columnWalkStops(here, next, k, k + part.side, r, step);
        keepStop(out + (k - part.first), r, step, stop);
        any |= stop;
    }
    return any;
}

#if DMX_WARP_VECTOR
// The same tests on four columns at once, with the same sums: c + dx and r + dy are exact
// conversions added once, compared unordered as false like the plain tests.
__attribute__((target("avx2"))) inline __m256d absPd(__m256d v)
{
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}

__attribute__((target("avx2"))) int leftRunEndAvx2(const FieldRow& row, const FieldRow& n, int cx)
{
    const __m256d lanes = _mm256_setr_pd(0, 1, 2, 3), one = _mm256_set1_pd(1.0), quarter = _mm256_set1_pd(0.25);
    int c = cx;
    // Columns c - 3 .. c, tested from c down.
    for (; c - 3 > 1; c -= 4) {
        const int a = c - 3;
        const __m256d cs = _mm256_add_pd(_mm256_set1_pd(double(a)), lanes), ps = _mm256_sub_pd(cs, one);
        const __m256d here = _mm256_add_pd(cs, _mm256_loadu_pd(row.dx + a));
        const __m256d left = _mm256_add_pd(ps, _mm256_loadu_pd(row.dx + a - 1));
        const __m256d otherLeft = _mm256_add_pd(ps, _mm256_loadu_pd(n.dx + a - 1));
        const __m256d bend = _mm256_cmp_pd(
                absPd(_mm256_sub_pd(_mm256_loadu_pd(row.dy + a - 1), _mm256_loadu_pd(row.dy + a))), quarter,
                _CMP_GT_OQ);
        const __m256d breaks = _mm256_or_pd(_mm256_cmp_pd(left, here, _CMP_GE_OQ),
                                            _mm256_and_pd(_mm256_cmp_pd(otherLeft, here, _CMP_GE_OQ), bend));
        const int mask = _mm256_movemask_pd(breaks);
        if (mask)
            return a + 31 - __builtin_clz(unsigned(mask));
    }
    return leftRunEndPlain(row, n, c);
}

__attribute__((target("avx2"))) int rightRunEndAvx2(const FieldRow& row, const FieldRow& n, int cx, int w)
{
    const __m256d lanes = _mm256_setr_pd(0, 1, 2, 3), one = _mm256_set1_pd(1.0), quarter = _mm256_set1_pd(0.25);
    int c = cx;
    // Columns c .. c + 3, tested from c up.
    for (; c + 3 < w - 2; c += 4) {
        const __m256d cs = _mm256_add_pd(_mm256_set1_pd(double(c)), lanes), ns = _mm256_add_pd(cs, one);
        const __m256d here = _mm256_add_pd(cs, _mm256_loadu_pd(row.dx + c));
        const __m256d right = _mm256_add_pd(ns, _mm256_loadu_pd(row.dx + c + 1));
        const __m256d otherRight = _mm256_add_pd(ns, _mm256_loadu_pd(n.dx + c + 1));
        const __m256d bend = _mm256_cmp_pd(
                absPd(_mm256_sub_pd(_mm256_loadu_pd(row.dy + c + 1), _mm256_loadu_pd(row.dy + c))), quarter,
                _CMP_GT_OQ);
        const __m256d breaks = _mm256_or_pd(_mm256_cmp_pd(right, here, _CMP_LE_OQ),
                                            _mm256_and_pd(_mm256_cmp_pd(otherRight, here, _CMP_LE_OQ), bend));
        const int mask = _mm256_movemask_pd(breaks);
        if (mask)
            return c + __builtin_ctz(unsigned(mask));
    }
    return rightRunEndPlain(row, n, c, w);
}

__attribute__((target("avx2"))) bool columnStopsAvx2(const ColumnPart& part, const FieldRow& here,
                                                     const FieldRow& next, int r, int step, int* out)
{
    const __m256d ys = _mm256_set1_pd(double(r)), nys = _mm256_set1_pd(double(r + step));
    const __m256d quarter = _mm256_set1_pd(0.25);
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m128i rows = _mm_set1_epi32(r), unset = _mm_set1_epi32(INT_MAX);
    int k = part.first;
    bool any = false;
    for (; k + 3 <= part.last; k += 4) {
        const __m256d y = _mm256_add_pd(ys, _mm256_loadu_pd(here.dy + k));
        const __m256d ny = _mm256_add_pd(nys, _mm256_loadu_pd(next.dy + k));
        const __m256d nm = _mm256_add_pd(nys, _mm256_loadu_pd(next.dy + k + part.side));
        const __m256d sideways = _mm256_cmp_pd(
                absPd(_mm256_sub_pd(_mm256_loadu_pd(next.dx + k), _mm256_loadu_pd(here.dx + k))), quarter, _CMP_GT_OQ);
        const __m256d stop =
                step < 0 ? _mm256_or_pd(_mm256_cmp_pd(y, ny, _CMP_LE_OQ),
                                        _mm256_and_pd(_mm256_cmp_pd(y, nm, _CMP_LE_OQ), sideways))
                         : _mm256_or_pd(_mm256_cmp_pd(ny, y, _CMP_LE_OQ),
                                        _mm256_and_pd(_mm256_cmp_pd(nm, y, _CMP_LE_OQ), sideways));
        if (_mm256_testz_pd(stop, stop))
            continue;
        any = true;
        __m128i* at = reinterpret_cast<__m128i*>(out + (k - part.first));
        const __m128i old = _mm_loadu_si128(at);
        __m128i taken = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(stop), evens));
        if (step > 0)
            taken = _mm_and_si128(taken, _mm_cmpeq_epi32(old, unset));
        _mm_storeu_si128(at, _mm_blendv_epi8(old, rows, taken));
    }
    return columnStopsPlain(part, here, next, r, step, k, out) || any;
}
#endif

int leftRunEnd(const FieldRow& row, const FieldRow& n, int cx)
{
#if DMX_WARP_VECTOR
    if (hasAvx2())
        return leftRunEndAvx2(row, n, cx);
#endif
    return leftRunEndPlain(row, n, cx);
}

int rightRunEnd(const FieldRow& row, const FieldRow& n, int cx, int w)
{
#if DMX_WARP_VECTOR
    if (hasAvx2())
        return rightRunEndAvx2(row, n, cx, w);
#endif
    return rightRunEndPlain(row, n, cx, w);
}

// Rows stopping the walks of a part's columns at row r, kept in out (one entry a column).
bool columnStops(const ColumnPart& part, const FieldRow& here, const FieldRow& next, int r, int step, int* out)
{
    if (part.first > part.last)
        return false;
#if DMX_WARP_VECTOR
    if (hasAvx2())
        return columnStopsAvx2(part, here, next, r, step, out);
#endif
    return columnStopsPlain(part, here, next, r, step, part.first, out);
}

} // namespace

void WarpMeshEngine::markFoldFreeRegion(int threads, bool fillMap, const RangeRunner& runner)
{
    const int W = m_size.width(), H = m_size.height();
    layerMap.clear();
    foldRowFirst.assign(size_t(std::max(0, H)), INT_MAX);
    foldRowLast.assign(foldRowFirst.size(), INT_MIN);
    foldColumnFirst.assign(size_t(std::max(0, W)), INT_MAX);
    foldColumnLast.assign(foldColumnFirst.size(), INT_MIN);
    if (fillMap)
        layerMap.assign(size_t(planeSize()), 0);
    if (!hasField() || W <= 0 || H <= 0)
        return;
    // Whole rows of the field, indexed by column: the stored field's, or blended into a buffer,
    // so the scans never need a whole field in memory.
    using Row = FieldRow;
    auto rowOf = [this, W](int r, std::vector<double>& buffer) {
        if (m_displacement) {
            const qsizetype at = qsizetype(r) * W;
            return Row{m_displacement.get() + at, m_displacement.get() + planeSize() + at};
        }
        buffer.resize(size_t(2) * size_t(W));
        fieldRow(r, 0, W - 1, buffer.data(), buffer.data() + W);
        return Row{buffer.data(), buffer.data() + W};
    };
    auto X = [](const Row& row, int c) { return c + row.dx[c]; };
    // Single values along the centre column.
    auto pointY = [this](int c, int r) {
        double dx = 0, dy = 0;
        fieldRow(r, c, c, &dx, &dy);
        return r + dy;
    };
    const int cx = W / 2, cy = H / 2;
    // Every scan depends on the field alone, so ranges of rows are shared out among threads.
    // Threads started for one marking cost as much as a preview's scans: a runner's are kept.
    auto parallel = [threads, &runner](int count, const auto& body) {
        if (runner)
            runner(count, 64, std::function<void(int, int)>(body));
        else
            parallelRanges(threads, count, 64, body);
    };

    // The order along the centre column and the centre row, each point's position found once.
    int upFirst = cy + 1, downLast = cy - 1;
    {
        double here = pointY(cx, cy);
        for (int r = cy; r >= 1; --r) {
            const double above = pointY(cx, r - 1);
            if (here <= above)
                break;
            upFirst = r;
            here = above;
        }
        here = pointY(cx, cy);
        for (int r = cy; r <= H - 2; ++r) {
            const double below = pointY(cx, r + 1);
            if (below <= here)
                break;
            downLast = r;
            here = below;
        }
    }
    int leftFirst = cx + 1, rightLast = cx - 1;
    {
        std::vector<double> buffer;
        const Row centre = rowOf(cy, buffer);
        for (int k = cx; k >= 1; --k) {
            if (X(centre, k) <= X(centre, k - 1))
                break;
            leftFirst = k;
        }
        for (int k = cx; k <= W - 2; ++k) {
            if (X(centre, k + 1) <= X(centre, k))
                break;
            rightLast = k;
        }
    }

    // Rows: leftward and rightward from the centre column until the order breaks; the upward part
    // takes rows upFirst .. cy against the row above, the downward part cy .. downLast against the
    // row below. Both runs hold the centre column, so the scanned columns stay one range.
    // Columns: from the centre row up and down until the order breaks; the left part takes
    // columns leftFirst .. cx against their left neighbours, the right part cx .. rightLast
    // against their right ones. A walk ends at the first row from the centre whose test stops it,
    // so each part's end is the nearest such row: ranges of rows are scanned on any thread and
    // their nearest rows merged, with every field row found once.
    const bool upWalk = cy > 0, downWalk = cy < H - 1;
    const ColumnPart parts[2] = {{leftFirst, cx, -1}, {cx, rightLast, +1}};
    const bool walks = (upWalk || downWalk) && (parts[0].first <= parts[0].last || parts[1].first <= parts[1].last);
    std::vector<int> upEnds[2], downEnds[2];
    for (int i = 0; i < 2; ++i) {
        const size_t n = size_t(std::max(0, parts[i].last - parts[i].first + 1));
        upEnds[i].assign(n, INT_MIN);
        downEnds[i].assign(n, INT_MAX);
    }
    int passFirst = std::min(upFirst, cy), passLast = std::max(downLast, cy);
    if (walks) {
        passFirst = std::min(passFirst, upWalk ? 1 : cy);
        passLast = std::max(passLast, downWalk ? H - 2 : cy);
    }
    std::mutex merging;
    parallel(passLast - passFirst + 1, [&](int begin, int end) {
        // Rows r - 1, r and r + 1 in three slots by row modulo 3: a row read as a neighbour is
        // read again as the next row itself.
        std::vector<double> buffers[3];
        int tags[3] = {-1, -1, -1};
        Row rows[3];
        auto rowAt = [&](int q) {
            const int slot = q % 3;
            if (tags[slot] != q) {
                rows[slot] = rowOf(q, buffers[slot]);
                tags[slot] = q;
            }
            return rows[slot];
        };
        std::vector<int> ups[2], downs[2];
        for (int i = 0; i < 2; ++i) {
            ups[i].assign(upEnds[i].size(), INT_MIN);
            downs[i].assign(downEnds[i].size(), INT_MAX);
        }
        bool stopped = false;
        for (int r = passFirst + begin; r < passFirst + end; ++r) {
            const Row here = rowAt(r);
            int first = INT_MAX, last = INT_MIN;
            auto scanRow = [&](const Row& other) {
                if (cx > 0) {
                    first = std::min(first, leftRunEnd(here, other, cx));
                    last = std::max(last, cx);
                }
                if (cx < W - 1) {
                    first = std::min(first, cx);
                    last = std::max(last, rightRunEnd(here, other, cx, W));
                }
            };
            if (r >= upFirst && r <= cy)
                scanRow(rowAt(r - 1));
            if (r >= cy && r <= downLast)
                scanRow(rowAt(r + 1));
            if (first <= last) {
                foldRowFirst[size_t(r)] = first;
                foldRowLast[size_t(r)] = last;
            }
            if (!walks)
                continue;
            if (upWalk && r >= 1 && r <= cy) {
                for (int i = 0; i < 2; ++i)
                    stopped |= columnStops(parts[i], here, rowAt(r - 1), r, -1, ups[i].data());
            }
            if (downWalk && r >= cy && r <= H - 2) {
                for (int i = 0; i < 2; ++i)
                    stopped |= columnStops(parts[i], here, rowAt(r + 1), r, +1, downs[i].data());
            }
        }
        // Rows that stop no walk leave nothing to merge.
        if (!stopped)
            return;
        const std::lock_guard<std::mutex> lock(merging);
        for (int i = 0; i < 2; ++i)
            for (size_t j = 0; j < ups[i].size(); ++j) {
                upEnds[i][j] = std::max(upEnds[i][j], ups[i][j]);
                downEnds[i][j] = std::min(downEnds[i][j], downs[i][j]);
            }
    });
    // A walk that no row stops ends at the last row it reaches: 1 upward, H - 2 downward.
    for (int i = 0; walks && i < 2; ++i) {
        for (int k = parts[i].first; k <= parts[i].last; ++k) {
            const size_t j = size_t(k - parts[i].first);
            int top = INT_MAX, bottom = INT_MIN;
            if (upWalk) {
                top = std::max(upEnds[i][j], 1);
                bottom = cy;
            }
            if (downWalk) {
                top = std::min(top, cy);
                bottom = std::max(bottom, std::min(downEnds[i][j], H - 2));
            }
            foldColumnFirst[size_t(k)] = std::min(foldColumnFirst[size_t(k)], top);
            foldColumnLast[size_t(k)] = std::max(foldColumnLast[size_t(k)], bottom);
        }
    }
    if (fillMap)
        parallel(H, [&](int begin, int end) {
            for (int r = begin; r < end; ++r)
                layerRow(r, 0, W - 1, layerMap.data() + qsizetype(r) * W);
        });
}

bool WarpMeshEngine::hasFoldFreeRanges() const
{
    return m_size.height() > 0 && foldRowFirst.size() == size_t(m_size.height()) &&
           foldRowLast.size() == foldRowFirst.size() && foldColumnFirst.size() == size_t(m_size.width()) &&
           foldColumnLast.size() == foldColumnFirst.size();
}

void WarpMeshEngine::layerRow(int y, int c0, int c1, uchar* out) const
{
    if (c0 > c1)
        return;
    const bool known = hasFoldFreeRanges() && y >= 0 && y < m_size.height();
    const int first = known ? std::max(c0, foldRowFirst[size_t(y)]) : c1 + 1;
    const int last = known ? std::min(c1, foldRowLast[size_t(y)]) : c0 - 1;
    std::fill(out, out + (c1 - c0 + 1), uchar(0));
    const int* tops = foldColumnFirst.data();
    const int* bottoms = foldColumnLast.data();
    for (int c = first; c <= last; ++c)
        out[c - c0] = uchar(2 * int((tops[c] <= y) & (y <= bottoms[c])));
}

void WarpMeshEngine::splat(const quint32* source, int col, int row, int label, int firstRow, int lastRow)
{
    const int w = m_size.width(), h = m_size.height();
    const int w2 = m_canvasSize.width(), h2 = m_canvasSize.height();
    if (!source || !hasField() || !m_canvas || col < 0 || row < 0 || col >= w || row >= h)
        return;
    auto at = [&](int x, int y, double* px, double* py) {
        double ddx = 0, ddy = 0;
        fieldRow(y, x, x, &ddx, &ddy);
        *px = x + ddx + marginX;
        *py = y + ddy + marginY;
    };
    double cx, cy;
    at(col, row, &cx, &cy);
    if (!std::isfinite(cx) || !std::isfinite(cy))
        return;
    NeighbourBox box(cx, cy);
    for (int oy = -1; oy <= 1; ++oy) {
        const int ny = row + oy;
        if (ny < 0 || ny >= h)
            continue;
        for (int ox = -1; ox <= 1; ++ox) {
            const int nx = col + ox;
            if ((ox == 0 && oy == 0) || nx < 0 || nx >= w)
                continue;
            double px, py;
            at(nx, ny, &px, &py);
            box.add(px, py);
        }
    }
    float r2, inverse;
    if (!splatRadius(box.r2, &r2, &inverse))
        return;
    // The box limited to the canvas first, so a wild displacement cannot make a long loop.
    const int x0 = int(std::max(std::trunc(box.left), 0.0));
    const int x1 = int(std::min(std::ceil(box.right), double(w2 - 1)));
    const int y0 = int(std::max({std::trunc(box.top), 0.0, double(firstRow)}));
    const int y1 = int(std::min({std::ceil(box.bottom), double(h2 - 1), double(lastRow)}));
    const quint32 p = source[qsizetype(row) * w + col];
    float channels[4];
    splatChannels(p, channels);
    uchar* labels = m_labels.get();
    // The weights in single precision from the offsets to the centre, as the row splats find them.
    for (int y = y0; y <= y1; ++y) {
        const float ey = offsetTo(y, cy);
        const float eyy = ey * ey;
        for (int x = x0; x <= x1; ++x) {
            const float ex = offsetTo(x, cx);
            const float t = ex * ex + eyy;
            if (!(t < r2))
                continue;
            const float f = (r2 - t) * inverse;
            const float wt = f * f;
            const qsizetype cell = qsizetype(y) * w2 + x;
            float* base = m_canvas.get() + cellAt(w2, x, y, 0);
            const bool adds = labels[cell] == 0 || labels[cell] == label;
            for (int k = 0; k < 5; ++k) {
                const float v = k == Weight ? wt : channels[k] * wt;
                float& sum = base[qsizetype(k) * w2];
                sum = adds ? sum + v : v;
            }
            labels[cell] = uchar(label);
        }
    }
}

void WarpMeshEngine::setCanvasSize(int width, int height)
{
    m_canvas.reset();
    m_labels.reset();
    m_canvasSize = QSize(std::max(width, 0), std::max(height, 0));
}

void WarpMeshEngine::splatRow(const quint32* source, int row, int colFirst, int colLast, const uchar* layer, int order,
                              int label, int firstRow, int lastRow)
{
    if (!m_canvas)
        return;
    splatRowInto(m_canvas.get(), m_labels.get(), 0, source, row, colFirst, colLast, layer, order, label, firstRow,
                 lastRow);
}

void WarpMeshEngine::splatRowInto(float* cells, uchar* labelCells, int bufferRow, const quint32* source, int row,
                                  int colFirst, int colLast, const uchar* layer, int order, int label, int firstRow,
                                  int lastRow, LabelRule rule, PositionRows* positions) const
{
    const int w = m_size.width(), h = m_size.height();
    const int w2 = m_canvasSize.width(), h2 = m_canvasSize.height();
    colFirst = std::max(colFirst, 0);
    colLast = std::min(colLast, w - 1);
    firstRow = std::max(firstRow, bufferRow);
    if (!source || !hasField() || !cells || !labelCells || row < 0 || row >= h || colFirst > colLast ||
        firstRow > lastRow)
        return;
    // Most rows of the later passes hold few pixels of their layer: only their stretch is read.
    if (layer) {
        while (colFirst <= colLast && layer[colFirst] != order)
            ++colFirst;
        while (colLast >= colFirst && layer[colLast] != order)
            --colLast;
        if (colFirst > colLast)
            return;
    }
    const double* ddx = m_displacement.get();
    const double* ddy = ddx ? ddx + planeSize() : nullptr;
    const double mx = marginX, my = marginY;
    // Positions of the rows row - 1 .. row + 1 over colFirst - 1 .. colLast + 1, as splat
    // computes them; a row outside the image stays unused.
    const int c0 = std::max(0, colFirst - 1), c1 = std::min(w - 1, colLast + 1);
    const int span = c1 - c0 + 1;
    thread_local std::vector<double> buffer;
    buffer.resize(size_t(6) * size_t(span));
    double* posX[3];
    double* posY[3];
    bool present[3];
    bool finite = true;
    for (int k = 0; k < 3; ++k) {
        posX[k] = buffer.data() + size_t(2 * k) * size_t(span) - c0;
        posY[k] = buffer.data() + size_t(2 * k + 1) * size_t(span) - c0;
        const int y = row - 1 + k;
        present[k] = y >= 0 && y < h;
        if (!present[k])
            continue;
        const double* rx = ddx ? ddx + qsizetype(y) * w : nullptr;
        const double* ry = ddy ? ddy + qsizetype(y) * w : nullptr;
        if (positions) {
            // A kept row, else one that none of this splat's rows holds.
            PositionRows::Row* kept = nullptr;
            for (PositionRows::Row& r : positions->rows)
                if (r.y == y && r.mx == mx && r.my == my && r.xs.size() == size_t(w))
                    kept = &r;
            if (!kept) {
                // Not a row this splat holds already (row - 1 .. y - 1), rather one it will not need:
                // of four, two are never held.
                for (PositionRows::Row& r : positions->rows) {
                    const bool fresh = r.xs.size() != size_t(w);
                    if (!fresh && r.y >= row - 1 && r.y < y)
                        continue;
                    if (!kept)
                        kept = &r;
                    if (fresh || r.y < row - 1 || r.y > row + 1) {
                        kept = &r;
                        break;
                    }
                }
                kept->y = y;
                kept->mx = mx;
                kept->my = my;
                kept->xs.resize(size_t(w));
                kept->ys.resize(size_t(w));
                kept->blocks.assign(size_t(blockCount()), 0);
            }
            double* px = kept->xs.data();
            double* py = kept->ys.data();
            // Whole blocks found once; a block with a position that is not finite tells for
            // columns c0 .. c1 alone, as the probe does.
            for (int block = c0 / BlockColumns; block <= c1 / BlockColumns; ++block) {
                const int b0 = block * BlockColumns, b1 = std::min(w - 1, b0 + BlockColumns - 1);
                uchar& state = kept->blocks[size_t(block)];
                if (!state)
                    state = (ddx ? rowPositions(rx, ry, b0, b1, y, mx, my, px, py)
                                 : tablePositions(tableRowOf(this, y), b0, b1, y, mx, my, px, py))
                                    ? 1
                                    : 2;
                if (state == 2)
                    for (int x = std::max(b0, c0); x <= std::min(b1, c1); ++x)
                        finite = finite && px[x] * 0.0 + py[x] * 0.0 == 0;
            }
            posX[k] = px;
            posY[k] = py;
            continue;
        }
        double* px = posX[k];
        double* py = posY[k];
        finite = (ddx ? rowPositions(rx, ry, c0, c1, y, mx, my, px, py)
                      : tablePositions(tableRowOf(this, y), c0, c1, y, mx, my, px, py)) &&
                 finite;
    }
    // Inside the image with every position finite, the eight neighbours' boxes come from one pass
    // over the row.
    thread_local std::vector<int> ends;
    ends.resize(size_t(4) * size_t(span));
    thread_local std::vector<float> radii;
    radii.resize(size_t(2) * size_t(span));
    const ColumnBoxes boxes{ends.data() - c0,
                            ends.data() + span - c0,
                            ends.data() + 2 * span - c0,
                            ends.data() + 3 * span - c0,
                            radii.data() - c0,
                            radii.data() + span - c0,
                            w2,
                            h2,
                            firstRow,
                            lastRow};
    const bool fast = finite && present[0] && present[2];
    const int f0 = std::max(colFirst, 1), f1 = std::min(colLast, w - 2);
    if (fast)
        neighbourBoxes(posX, posY, f0, f1, boxes);
    const quint32* const line = source + qsizetype(row) * w;
    // The row's splats are laid down in column order: those of the columns whose boxes came from
    // the one pass straight from the boxes, the others collected first.
    thread_local std::vector<PixelSplat> splats;
    // One column's splat found from its neighbours as splat finds it, added to the list unless it
    // reaches no cell.
    auto collect = [&](int col) {
        if (layer && layer[col] != order)
            return;
        const double cx = posX[1][col], cy = posY[1][col];
        if (!std::isfinite(cx) || !std::isfinite(cy))
            return;
        NeighbourBox box(cx, cy);
        for (int k = 0; k < 3; ++k) {
            if (!present[k])
                continue;
            for (int nx = std::max(0, col - 1); nx <= std::min(w - 1, col + 1); ++nx) {
                if (k == 1 && nx == col)
                    continue;
                const double px = posX[k][nx], py = posY[k][nx];
                box.add(px, py);
            }
        }
        float r2, inverse;
        if (!splatRadius(box.r2, &r2, &inverse))
            return;
        const int x0 = boxStart(box.left, w2), x1 = boxEnd(box.right, w2 - 1);
        const int y0 = std::max(boxStart(box.top, h2), firstRow), y1 = std::min(boxEnd(box.bottom, h2 - 1), lastRow);
        if (y0 > y1 || x0 > x1)
            return;
        splats.push_back({x0, x1, y0, y1, cx, cy, r2, inverse, line[col]});
    };
    auto collected = [&](int from, int to) {
        splats.clear();
        for (int col = from; col <= to; ++col)
            collect(col);
        splatPixels(SplatList{splats.data()}, splats.size(), cells, labelCells, bufferRow, lastRow, w2, uchar(label),
                    rule);
    };
    if (fast && f0 <= f1) {
        collected(colFirst, f0 - 1);
        splatPixels(SplatColumns{&boxes, posX[1], posY[1], line, layer, order, f0}, size_t(f1 - f0 + 1), cells,
                    labelCells, bufferRow, lastRow, w2, uchar(label), rule);
        collected(f1 + 1, colLast);
    } else {
        collected(colFirst, colLast);
    }
}

