/*
 * Warps a picture around a centre point as a bulge, a pinch, a swirl or a cylinder mirror.
 * kernelCircle turns the band's settings into one CircleGeometry, then for each row maps the
 * destination columns back to source points, samples the whole row and writes the pixels their
 * kinds allow. The bulge also has a two-column SSE2 form and a four-column AVX2 form; both must
 * agree with circleSource and storePoint, or the picture would depend on the processor. The row
 * buffers belong to the call, so calls on different bands share no scratch memory.
 */
#include "editor/kernels/CircleKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/ImageSamplers.h"
#include "editor/kernels/KernelRows.h"

#include <QPointF>

#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Marks builds where one function can be compiled for AVX2 while the rest keeps the baseline
// instruction set. Such a function may run only after hasAvx2() has said yes.
#define DMX_CIRCLE_AVX2 1
#endif

namespace {

using KernelRows::clampToAlpha;
using KernelRows::forEachRow;
using KernelRows::rowBand;

enum CircleMode { Bulge, Pinch, Swirl, CylinderMirror };

// Exact, case-sensitive match on the band's type; a name that matches none of the tests, an empty
// one included, becomes Bulge.
CircleMode circleMode(const QString& type)
{
    if (type == QLatin1String("reverseFisheye") || type == QLatin1String("pinch"))
        return Pinch;
    if (type == QLatin1String("circleSwirl"))
        return Swirl;
    if (type == QLatin1String("cilinderMirror"))
        return CylinderMirror;
    return Bulge;
}

// The settings of one call, worked out once by circleGeometry and only read afterwards. Centre,
// radius and size are in source pixels.
struct CircleGeometry {
    CircleMode mode = Bulge;
    // The amount as a fraction, 50 becoming 0.5. An amount of 100 gives exactly 1.0f, which the
    // equality tests for the full bulge rely on.
    float k = 0;
    // Divisor of the new distance for bulge and pinch; it stays 1 for a bulge whose amount is not
    // negative.
    double u = 1;
    int cx = 0;
    int cy = 0;
    double radius = 0;
    // When set, pixels beyond the radius, or whose source point is off the picture, keep what the
    // destination held.
    bool border = false;
    int width = 0;
    int height = 0;
};

// Reads the band into a geometry. The centre has to be settled before the radius, and the amount
// before the divisor, as each is derived from the other.
CircleGeometry circleGeometry(const FilterThreadWorkerReq* req, const QVariantMap& band)
{
    CircleGeometry g;
    g.mode = circleMode(band.value(QStringLiteral("type")).toString());
    g.k = float(band.value(QStringLiteral("amount")).toInt()) / 100.0f;
    g.border = band.value(QStringLiteral("border")).toInt() != 0;
    g.width = req->srcWidth;
    g.height = req->srcHeight;
    const int w = g.width, h = g.height;
    const auto point = band.constFind(QStringLiteral("pointparameters"));
    if (point == band.constEnd()) {
        // With no point given the centre is the middle and the radius reaches the top left corner:
        // a 400 x 300 picture has centre (200, 150) and radius 250.
        g.cx = w / 2;
        g.cy = h / 2;
        g.radius = std::sqrt(double(qint64(g.cx) * g.cx + qint64(g.cy) * g.cy));
    } else {
        // The position is a fraction of the picture's size. A parameter map without it reads as
        // (0, 0), which is the top left corner.
        const QPointF centre = point->toMap().value(QStringLiteral("centerpos")).toPointF();
        // Far-off centres are kept within reach of the picture, so the squares below stay exact.
        g.cx = int(qBound(-4.0 * w, w * centre.x(), 5.0 * w));
        // At h = 300 a centre of 10 would be row 3000 and is held at 1500.
        g.cy = int(qBound(-4.0 * h, h * centre.y(), 5.0 * h));
        // The radius reaches the corner farthest from the centre. For 400 x 300 and a centre at
        // (100, 150), mx is 300, my is 150 and the radius is about 335.4. The 64-bit type keeps
        // the squares from overflowing an int.
        const qint64 mx = std::max(g.cx, w - g.cx), my = std::max(g.cy, h - g.cy);
        g.radius = std::sqrt(double(mx * mx + my * my));
    }
    // A bulge of -50 gets the divisor 1.5 and a pinch of 50 gets 2. A pinch of -50 gets 0, which
    // circleSource treats as a case of its own.
    switch (g.mode) {
    case Bulge: g.u = g.k < 0 ? 1.0 - g.k : 1.0; break;
    case Pinch: g.u = double(g.k + g.k) + 1.0; break;
    case Swirl:
        // The swirl divides the distance by k, so an amount of 0 is taken as 100.
        if (g.k == 0)
            g.k = 1;
        break;
    case CylinderMirror: break;
    }
    return g;
}

// The source point of destination (x, y); false when the pixel is left as it is.
template <CircleMode mode>
inline bool circleSource(const CircleGeometry& g, int x, int y, double* sx, double* sy)
{
    // Both differences run from the pixel to the centre, which is why the source point is found
    // below by subtracting them from the centre.
    const double dx = double(g.cx - x), dy = double(g.cy - y);
    const double d = std::sqrt(dy * dy + dx * dx);
    // This test has to precede the mode's formula: a 1 x 1 picture has radius 0, and here it
    // leaves before anything is divided by it. Without a border such a pixel samples source point
    // (0, 0).
    if (d >= g.radius) {
        if (g.border)
            return false;
        *sx = 0;
        *sy = 0;
        return true;
    }
    const double k = g.k;
    double r = d;
    switch (mode) {
    case Bulge: {
        // Within the radius m is a shorter distance, so the source lies nearer the centre and the
        // middle looks enlarged. With radius 250, d = 125 and k = 0.5, m is 62.5 and r is 125 -
        // 62.5 x 0.5 = 93.75.
        const double m = d * d / g.radius;
        if (g.k == 1.0f)
            r = m;
        else
            r = d < m ? ((m - d) * k + d) : (d - (d - m) * k);
        // A divisor of 1 changes nothing, and most bulges have it.
        if (g.u != 1.0)
            r /= g.u;
        break;
    }
    case Pinch: {
        // A zero divisor has no defined point: the pixel keeps its own.
        if (g.u == 0) {
            *sx = x;
            *sy = y;
            return true;
        }
        // The geometric mean lies beyond d within the radius. With radius 250, d = 90 and k = 0.5,
        // m is 150, the mix is 120 and the divisor 2 gives r = 60.
        const double m = std::sqrt(d * g.radius);
        r = m > d ? ((m - d) * k + d) / g.u : (d - (d - m) * k) / g.u;
        break;
    }
    case Swirl: {
        // The distance is kept and the angle grows by d / k radians, so a smaller amount twists
        // more: at d = 10 the turn is 10 radians for k = 1 and 20 for k = 0.5.
        const double theta = std::atan2(dy, dx) + d / k;
        *sx = g.cx - std::cos(theta) * d;
        *sy = g.cy - std::sin(theta) * d;
        return true;
    }
    // The angle picks the column and the distance the row. The angle runs from minus to plus half
    // a turn and its sign is dropped, so both sides of the circle read the same columns, 0 to
    // width / 2.
    case CylinderMirror:
        *sx = std::fabs(g.width * std::atan2(dy, dx) / 6.2831852);
        *sy = std::fabs(g.height * d / g.radius);
        return true;
    }
    // The bulge and the pinch keep the angle: the point moves along the line to the centre.
    if (d == 0) {
        *sx = g.cx;
        *sy = g.cy;
    } else {
        // Scaling both differences by r / d sets the new distance without any trigonometry. It
        // needs d above 0, hence the separate case for the centre pixel.
        const double along = r / d;
        *sx = g.cx - dx * along;
        *sy = g.cy - dy * along;
    }
    return true;
}

// What kernelCircle does with a pixel: Sampled takes the sampler's value, Unwritten leaves the
// destination alone, Transparent stores 0.
enum PointKind : uchar { Sampled, Unwritten, Transparent };

// Stores the source point of destination column x, and what becomes of the pixel.
inline void storePoint(const CircleGeometry& g, int x, bool written, double sx, double sy, float* xs, float* ys,
                       uchar* kinds)
{
    const int w = g.width, h = g.height;
    uchar kind = Sampled;
    // The border test comes before the range test, so with a border a point far outside is left
    // unwritten rather than made transparent.
    if (!written || (g.border && (sx < 0 || sx > w - 1 || sy < 0 || sy > h - 1)))
        kind = Unwritten;
    // Two pixels beyond the edge every tap reads the transparent fill; this also keeps far
    // points and a non-finite one out of the sampler's integer conversions.
    else if (!(sx > -3 && sx < w + 2 && sy > -3 && sy < h + 2))
        kind = Transparent;
    // The sampler runs over the whole row whatever the kinds say, so a point whose sample goes
    // unused still needs coordinates within range.
    if (kind != Sampled)
        sx = sy = 0;
    xs[x] = float(sx);
    ys[x] = float(sy);
    kinds[x] = kind;
}

// The source points of one destination row.
template <CircleMode mode>
void circleRow(const CircleGeometry& g, int y, int count, float* xs, float* ys, uchar* kinds)
{
    for (int x = 0; x < count; ++x) {
        double sx = 0, sy = 0;
        const bool written = circleSource<mode>(g, x, y, &sx, &sy);
        storePoint(g, x, written, sx, sy, xs, ys, kinds);
    }
}

#if defined(__SSE2__)
// The bulge two columns at a time, each lane with the operations of circleSource<Bulge>.
template <>
void circleRow<Bulge>(const CircleGeometry& g, int y, int count, float* xs, float* ys, uchar* kinds)
{
    // These values are the same for the whole row, so they are worked out once and repeated in
    // both lanes.
    const double dy = double(g.cy - y), k = g.k;
    const __m128d dy2 = _mm_set1_pd(dy * dy), radius = _mm_set1_pd(g.radius), kk = _mm_set1_pd(k),
                  u = _mm_set1_pd(g.u), cx = _mm_set1_pd(g.cx), cy = _mm_set1_pd(g.cy), vdy = _mm_set1_pd(dy);
    // The two tests of circleSource that depend on the geometry alone, taken out of the loop.
    const bool whole = g.k == 1.0f, divided = g.u != 1.0;
    int x = 0;
    for (; x + 2 <= count; x += 2) {
        const __m128d dx = _mm_setr_pd(double(g.cx - x), double(g.cx - x - 1));
        const __m128d d = _mm_sqrt_pd(_mm_add_pd(dy2, _mm_mul_pd(dx, dx)));
        const __m128d m = _mm_div_pd(_mm_mul_pd(d, d), radius);
        __m128d r = m;
        if (!whole) {
            const __m128d out = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(m, d), kk), d);
            const __m128d in = _mm_sub_pd(d, _mm_mul_pd(_mm_sub_pd(d, m), kk));
            // SSE2 has no blend instruction, so both formulas are computed and the comparison mask
            // picks one for each lane.
            const __m128d beyond = _mm_cmplt_pd(d, m);
            r = _mm_or_pd(_mm_and_pd(beyond, out), _mm_andnot_pd(beyond, in));
        }
        if (divided)
            r = _mm_div_pd(r, u);
        // A lane at the centre divides by 0 here; its result is dropped below, where the centre
        // coordinates are stored instead.
        const __m128d along = _mm_div_pd(r, d);
        double ds[2], sx[2], sy[2];
        _mm_storeu_pd(ds, d);
        _mm_storeu_pd(sx, _mm_sub_pd(cx, _mm_mul_pd(dx, along)));
        _mm_storeu_pd(sy, _mm_sub_pd(cy, _mm_mul_pd(vdy, along)));
        for (int i = 0; i < 2; ++i) {
            // The radius test goes first, as in circleSource. At radius 0 the centre pixel meets
            // both conditions and must be handled as beyond the radius.
            if (ds[i] >= g.radius)
                storePoint(g, x + i, !g.border, 0, 0, xs, ys, kinds);
            else if (ds[i] == 0)
                storePoint(g, x + i, true, g.cx, g.cy, xs, ys, kinds);
            else
                storePoint(g, x + i, true, sx[i], sy[i], xs, ys, kinds);
        }
    }
    // An odd width leaves one column, which takes the scalar path.
    for (; x < count; ++x) {
        double sx = 0, sy = 0;
        const bool written = circleSource<Bulge>(g, x, y, &sx, &sy);
        storePoint(g, x, written, sx, sy, xs, ys, kinds);
    }
}
#endif

#if defined(DMX_CIRCLE_AVX2)
bool hasAvx2()
{
    // The processor is asked once; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The bulge four columns at a time, each lane with the operations of circleSource<Bulge> and
// storePoint in the same order (no fused multiply-add), so every point is the same to the bit.
// The square roots and divisions bound this loop; four lanes to a register halve their cost.
__attribute__((target("avx2"))) void bulgeRowAvx2(const CircleGeometry& g, int y, int count, float* xs, float* ys,
                                                  uchar* kinds)
{
    const double dy = double(g.cy - y), k = g.k;
    const __m256d dy2 = _mm256_set1_pd(dy * dy), radius = _mm256_set1_pd(g.radius), kk = _mm256_set1_pd(k),
                  u = _mm256_set1_pd(g.u), cx = _mm256_set1_pd(g.cx), cy = _mm256_set1_pd(g.cy),
                  vdy = _mm256_set1_pd(dy), zero = _mm256_setzero_pd();
    const bool whole = g.k == 1.0f, divided = g.u != 1.0;
    // The edges a point must lie within: the picture for the border test, two pixels more for
    // a sample that is not all fill.
    const __m256d right = _mm256_set1_pd(g.width - 1), bottom = _mm256_set1_pd(g.height - 1),
                  minus3 = _mm256_set1_pd(-3), right2 = _mm256_set1_pd(g.width + 2),
                  bottom2 = _mm256_set1_pd(g.height + 2);
    // All bits set or none, so the border condition can be joined to the lane masks without a
    // branch.
    const __m256d border = _mm256_castsi256_pd(_mm256_set1_epi64x(g.border ? -1 : 0));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m256d dx = _mm256_sub_pd(cx, _mm256_setr_pd(x, x + 1, x + 2, x + 3));
        const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(dy2, _mm256_mul_pd(dx, dx)));
        const __m256d m = _mm256_div_pd(_mm256_mul_pd(d, d), radius);
        __m256d r = m;
        if (!whole) {
            const __m256d out = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(m, d), kk), d);
            const __m256d in = _mm256_sub_pd(d, _mm256_mul_pd(_mm256_sub_pd(d, m), kk));
            // blendv takes its second operand where the mask is set, so the formula for d below m
            // is the second one.
            r = _mm256_blendv_pd(in, out, _mm256_cmp_pd(d, m, _CMP_LT_OQ));
        }
        if (divided)
            r = _mm256_div_pd(r, u);
        const __m256d along = _mm256_div_pd(r, d);
        __m256d sx = _mm256_sub_pd(cx, _mm256_mul_pd(dx, along));
        __m256d sy = _mm256_sub_pd(cy, _mm256_mul_pd(vdy, along));
        // Repairs the lanes that divided by a distance of 0. It must come before the far mask, so
        // that a lane which is both ends at (0, 0), as in circleSource.
        const __m256d centre = _mm256_cmp_pd(d, zero, _CMP_EQ_OQ);
        sx = _mm256_blendv_pd(sx, cx, centre);
        sy = _mm256_blendv_pd(sy, cy, centre);
        const __m256d far = _mm256_cmp_pd(d, radius, _CMP_GE_OQ);
        // Clears the coordinates of lanes beyond the radius to the point (0, 0).
        sx = _mm256_andnot_pd(far, sx);
        sy = _mm256_andnot_pd(far, sy);
        const __m256d outside = _mm256_or_pd(
                _mm256_or_pd(_mm256_cmp_pd(sx, zero, _CMP_LT_OQ), _mm256_cmp_pd(sx, right, _CMP_GT_OQ)),
                _mm256_or_pd(_mm256_cmp_pd(sy, zero, _CMP_LT_OQ), _mm256_cmp_pd(sy, bottom, _CMP_GT_OQ)));
        const __m256d unwritten = _mm256_and_pd(border, _mm256_or_pd(far, outside));
        // The comparisons are ordered, so a NaN coordinate fails them and the lane ends up
        // Transparent, as the negated test in storePoint arranges.
        const __m256d near = _mm256_and_pd(
                _mm256_and_pd(_mm256_cmp_pd(sx, minus3, _CMP_GT_OQ), _mm256_cmp_pd(sx, right2, _CMP_LT_OQ)),
                _mm256_and_pd(_mm256_cmp_pd(sy, minus3, _CMP_GT_OQ), _mm256_cmp_pd(sy, bottom2, _CMP_LT_OQ)));
        const __m256d sampled = _mm256_andnot_pd(unwritten, near);
        // The mask zeroes the coordinates of lanes that are not sampled, just as storePoint does.
        _mm_storeu_ps(xs + x, _mm256_cvtpd_ps(_mm256_and_pd(sampled, sx)));
        _mm_storeu_ps(ys + x, _mm256_cvtpd_ps(_mm256_and_pd(sampled, sy)));
        // One bit per lane. The unwritten bit is looked at first; a lane with neither bit is
        // transparent.
        const int unw = _mm256_movemask_pd(unwritten), smp = _mm256_movemask_pd(sampled);
        for (int i = 0; i < 4; ++i)
            kinds[x + i] = (unw >> i) & 1 ? Unwritten : (smp >> i) & 1 ? Sampled : Transparent;
    }
    for (; x < count; ++x) {
        double sx = 0, sy = 0;
        const bool written = circleSource<Bulge>(g, x, y, &sx, &sy);
        storePoint(g, x, written, sx, sy, xs, ys, kinds);
    }
}
#endif

} // namespace

void kernelCircle(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    // An empty band or a source without columns leaves the destination untouched.
    if (!rowBand(req, band, &start, &end) || req->srcWidth <= 0)
        return;
    const CircleGeometry g = circleGeometry(req, band);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    const int w = g.width, h = g.height, dw = req->dstWidth;
    // A row of source points first, then the row of samples: the two loops pipeline far better
    // than one point and one sample at a time.
    std::vector<float> xs(static_cast<size_t>(dw)), ys(static_cast<size_t>(dw));
    std::vector<uchar> kinds(static_cast<size_t>(dw));
    std::vector<quint32> samples(static_cast<size_t>(dw));
    // The buffers are sized by the destination width, while the geometry and the sampler's limits
    // use the source size, so the two pictures may differ in width.
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        switch (g.mode) {
        case Bulge:
#if defined(DMX_CIRCLE_AVX2)
            if (hasAvx2()) {
                bulgeRowAvx2(g, y, dw, xs.data(), ys.data(), kinds.data());
                break;
            }
#endif
            circleRow<Bulge>(g, y, dw, xs.data(), ys.data(), kinds.data());
            break;
        case Pinch: circleRow<Pinch>(g, y, dw, xs.data(), ys.data(), kinds.data()); break;
        case Swirl: circleRow<Swirl>(g, y, dw, xs.data(), ys.data(), kinds.data()); break;
        case CylinderMirror: circleRow<CylinderMirror>(g, y, dw, xs.data(), ys.data(), kinds.data()); break;
        }
        sampleBicubicPoints(src, w, h, xs.data(), ys.data(), dw, 0, 0, samples.data());
        // An Unwritten pixel matches neither test, and so out[x] keeps its content.
        for (int x = 0; x < dw; ++x) {
            if (kinds[size_t(x)] == Sampled)
                out[x] = clampToAlpha(samples[size_t(x)]);
            else if (kinds[size_t(x)] == Transparent)
                out[x] = 0;
        }
    });
}
