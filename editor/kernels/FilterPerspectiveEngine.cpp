#include "editor/kernels/FilterPerspectiveEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// Limits a mapped coordinate; a NaN falls through both tests and comes out as the minimum.
float limited(double v)
{
    v = v > 65536.0 ? 65536.0 : v;
    return float(v >= -65536.0 ? v : -65536.0);
}

// Truncation toward zero that stays defined for values an int cannot hold.
int truncated(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -2147483647.0, 2147483647.0));
}

} // namespace

FilterPerspectiveEngine::~FilterPerspectiveEngine() = default;

void FilterPerspectiveEngine::setQuad(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                                      bool inverse)
{
    const QPointF p[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        m_x[i] = p[i].x();
        m_y[i] = p[i].y();
    }
    m_inverse = inverse;
    const double x0 = m_x[0], x1 = m_x[1], x2 = m_x[2], x3 = m_x[3];
    const double y0 = m_y[0], y1 = m_y[1], y2 = m_y[2], y3 = m_y[3];
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    double a11, a12, a13, a21, a22, a23;
    if (sx == 0 && sy == 0) {
        a13 = a23 = 0;
        a11 = x1 - x0;
        a12 = y1 - y0;
        a21 = x2 - x1;
        a22 = y2 - y1;
    } else {
        const double dx1 = x1 - x2, dy1 = y1 - y2, dx2 = x3 - x2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        if (det == 0) {
            // Three corners on one line: the coefficients stay finite.
            a13 = a23 = 1;
        } else {
            a13 = (sx * dy2 - sy * dx2) / det;
            a23 = (sy * dx1 - sx * dy1) / det;
        }
        a11 = x1 - x0 + a13 * x1;
        a12 = y1 - y0 + a13 * y1;
        a21 = x3 - x0 + a23 * x3;
        a22 = y3 - y0 + a23 * y3;
    }
    if (!inverse) {
        const double c[9] = {a11, a21, x0, a12, a22, y0, a13, a23, 1};
        std::copy(c, c + 9, m_c);
        return;
    }
    // The adjoint maps back onto the unit square; the homogeneous divide cancels the determinant.
    const double c[9] = {a22 - y0 * a23,       x0 * a23 - a21,       y0 * a21 - x0 * a22,
                         y0 * a13 - a12,       a11 - x0 * a13,       x0 * a12 - y0 * a11,
                         a23 * a12 - a13 * a22, a13 * a21 - a23 * a11, a22 * a11 - a12 * a21};
    std::copy(c, c + 9, m_c);
}

QRect FilterPerspectiveEngine::boundingRect() const
{
    const double minX = *std::min_element(m_x, m_x + 4), maxX = *std::max_element(m_x, m_x + 4);
    const double minY = *std::min_element(m_y, m_y + 4), maxY = *std::max_element(m_y, m_y + 4);
    const int left = truncated(minX), top = truncated(minY);
    return QRect(left, top, truncated(maxX) - left, truncated(maxY) - top);
}

namespace {

// The part of a point's map that depends on its column alone.
inline double column(bool inverse, double w, int x)
{
    return inverse ? double(x) : x / w;
}

// A point from its column part u (see column()); y is the destination row.
inline void mapPoint(const double* c, bool inverse, double w, double h, double u, int y, float* outX, float* outY)
{
    double X, Y;
    if (inverse) {
        const double d = c[6] * u + c[7] * y + c[8];
        X = (c[0] * u + c[1] * y + c[2]) * w / d;
        Y = (c[3] * u + c[4] * y + c[5]) * h / d;
    } else {
        const double v = y / h;
        const double d = c[6] * u + c[7] * v + c[8];
        X = (c[0] * u + c[1] * v + c[2]) / d;
        Y = (c[3] * u + c[4] * v + c[5]) / d;
    }
    *outX = limited(X);
    *outY = limited(Y);
}

} // namespace

void FilterPerspectiveEngine::mapToSource(int x, int y, float out[2]) const
{
    const double w = m_rect.width();
    mapPoint(m_c, m_inverse, w, m_rect.height(), column(m_inverse, w, x), y, &out[0], &out[1]);
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

bool hasAvx()
{
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}

// The row's part of mapPoint's sums, for every point of the row.
struct RowTerms {
    double x, y, d;
};

inline RowTerms rowTerms(const double* c, bool inverse, double h, int y)
{
    if (inverse)
        return {c[1] * y, c[4] * y, c[7] * y};
    const double v = y / h;
    return {c[1] * v, c[4] * v, c[7] * v};
}

// mapPoint's numerators and denominator for four points: the same operations in the same order
// (no fused multiply-adds), so every lane gives the scalar form's numbers.
__attribute__((target("avx"))) inline void mapSums(const double* c, bool inverse, double w, double h,
                                                   const RowTerms& t, __m256d u, __m256d& X, __m256d& Y,
                                                   __m256d& d)
{
    d = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(c[6]), u), _mm256_set1_pd(t.d)),
                      _mm256_set1_pd(c[8]));
    X = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(c[0]), u), _mm256_set1_pd(t.x)),
                      _mm256_set1_pd(c[2]));
    Y = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(c[3]), u), _mm256_set1_pd(t.y)),
                      _mm256_set1_pd(c[5]));
    if (inverse) {
        X = _mm256_mul_pd(X, _mm256_set1_pd(w));
        Y = _mm256_mul_pd(Y, _mm256_set1_pd(h));
    }
}

// limited() for four points, into floats.
__attribute__((target("avx"))) inline void storeLimited(__m256d X, __m256d Y, float* xs, float* ys)
{
    const __m256d hi = _mm256_set1_pd(65536.0), lo = _mm256_set1_pd(-65536.0);
    // min(65536, v) keeps a NaN, max(v, -65536) then turns it into -65536.
    X = _mm256_max_pd(_mm256_min_pd(hi, X), lo);
    Y = _mm256_max_pd(_mm256_min_pd(hi, Y), lo);
    _mm_storeu_ps(xs, _mm256_cvtpd_ps(X));
    _mm_storeu_ps(ys, _mm256_cvtpd_ps(Y));
}

// mapPoint for four points of a row at a time, giving the scalar form's numbers in every lane.
__attribute__((target("avx"))) void mapRowAvx(const double* c, bool inverse, double w, double h, const double* us,
                                              int y, int count, float* xs, float* ys)
{
    const RowTerms t = rowTerms(c, inverse, h, y);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256d X, Y, d;
        mapSums(c, inverse, w, h, t, _mm256_loadu_pd(us + i), X, Y, d);
        storeLimited(_mm256_div_pd(X, d), _mm256_div_pd(Y, d), xs + i, ys + i);
    }
    for (; i < count; ++i)
        mapPoint(c, inverse, w, h, us[i], y, xs + i, ys + i);
}

} // namespace
#endif

void FilterPerspectiveEngine::mapColumns(int x0, int count, double* us) const
{
    const double w = m_rect.width();
    for (int i = 0; i < count; ++i)
        us[i] = column(m_inverse, w, x0 + i);
}

void FilterPerspectiveEngine::mapRow(const double* us, int y, int count, float* xs, float* ys) const
{
    const double w = m_rect.width(), h = m_rect.height();
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasAvx()) {
        mapRowAvx(m_c, m_inverse, w, h, us, y, count, xs, ys);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        mapPoint(m_c, m_inverse, w, h, us[i], y, xs + i, ys + i);
}

void FilterPerspectiveEngine::mapRow(int x0, int y, int count, float* xs, float* ys) const
{
    std::vector<double> us(size_t(std::max(count, 0)));
    mapColumns(x0, count, us.data());
    mapRow(us.data(), y, count, xs, ys);
}

QPointF FilterPerspectiveEngine::mapToQuad(const QPointF& p) const
{
    constexpr double nudge = 0.001;
    double x0 = m_x[0], x1 = m_x[1], x2 = m_x[2], x3 = m_x[3];
    const double y0 = m_y[0], y1 = m_y[1], y2 = m_y[2], y3 = m_y[3];
    if (x1 == x2)
        x2 += nudge;
    if (x0 == x3)
        x3 += nudge;
    if (x0 == x1)
        x1 += nudge;
    if (x3 == x2)
        x2 += nudge;

    // Vertical vanishing point: where the right and left edges meet.
    double mR = (y1 - y2) / (x1 - x2);
    double mL = (y0 - y3) / (x0 - x3);
    if (mR == mL)
        mL += nudge;
    const double v1x = (mR * x1 - mL * x0 + y0 - y1) / (mR - mL);
    const double v1y = (v1x - x1) * mR + y1;

    // Horizontal vanishing point: where the top and bottom edges meet.
    double mT = (y0 - y1) / (x0 - x1);
    double mB = (y3 - y2) / (x3 - x2);
    if (mT == mB)
        mB += nudge;
    double v2x = (mT * x1 - mB * x2 + y2 - y1) / (mT - mB);
    const double v2y = (v2x - x1) * mT + y1;
    if (v1x == v2x)
        v2x += nudge;

    // Along the horizon's parallel through corner 3 the map is affine.
    const double hs = (v1y - v2y) / (v1x - v2x);
    if (hs == mT)
        mT += nudge;
    const double e1 = (hs * x3 - mT * x0 + y0 - y3) / (hs - mT) - x3;
    const double q1x = x3 + e1, q1y = y3 + hs * e1;
    if (hs == mR)
        mR += nudge;
    const double e2 = (hs * x3 - mR * x1 + y1 - y3) / (hs - mR) - x3;
    const double q2x = x3 + e2, q2y = y3 + hs * e2;

    const double left = m_rect.left(), top = m_rect.top();
    const double right = left + m_rect.width() - 1, bottom = top + m_rect.height() - 1;
    const double fv = (bottom - p.y()) / (bottom - top);
    const double fu = (p.x() - left) / (right - left);

    double dx = x3 + fv * (q1x - x3);
    const double dy = y3 + fv * (q1y - y3);
    double fx = x3 + fu * (q2x - x3);
    const double fy = y3 + fu * (q2y - y3);
    if (v2x == dx)
        dx += nudge;
    if (v1x == fx)
        fx += nudge;

    const double gH = (v2y - dy) / (v2x - dx);
    double gV = (v1y - fy) / (v1x - fx);
    if (gH == gV)
        gV += nudge;
    const double rx = (gH * v2x - gV * v1x + v1y - v2y) / (gH - gV);
    return QPointF(rx, (rx - dx) * gH + dy);
}
