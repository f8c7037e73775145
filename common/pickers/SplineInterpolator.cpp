/*
 * Evaluates a smooth curve through points kept in two parallel arrays sorted by x. Adding a point
 * discards the second derivatives, and the next evaluation with at least two points rebuilds them.
 * Evaluation can therefore change the object, so threads sharing one need a lock.
 */
#include "common/pickers/SplineInterpolator.h"

SplineInterpolator::SplineInterpolator() = default;

SplineInterpolator::~SplineInterpolator() = default;

void SplineInterpolator::addPoint(double x, double y)
{
    m_secondDerivatives.clear();
    for (int i = 0; i < m_x.size(); ++i) {
        // Replacing y on an equal x keeps the x values distinct; the divisions by their
        // differences rely on that.
        if (m_x.at(i) == x) {
            m_y[i] = y;
            return;
        }
        if (m_x.at(i) > x) {
            m_x.insert(i, x);
            m_y.insert(i, y);
            return;
        }
    }
    m_x.append(x);
    m_y.append(y);
}

// Needs at least two points, which value() checks. During the forward sweep d and u hold
// elimination factors; for (0,0), (1,1), (2,0) the middle ones become -0.25 and -3.
void SplineInterpolator::buildSecondDerivatives()
{
    const int n = m_x.size();
    std::vector<double> u(size_t(n), 0.0);
    std::vector<double>& d = m_secondDerivatives;
    d.assign(size_t(n), 0.0);
    const double* x = m_x.constData();
    const double* y = m_y.constData();
    // Tridiagonal sweep with zero second derivatives at both ends (natural spline).
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * d[size_t(i - 1)] + 2;
        d[size_t(i)] = (sig - 1) / p;
        u[size_t(i)] = (6 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]))
                            / (x[i + 1] - x[i - 1])
                        - sig * u[size_t(i - 1)])
                       / p;
    }
    d[size_t(n - 1)] = 0;
    // Runs downwards because each entry needs the finished one above it. In the example the middle
    // second derivative becomes -0.25 * 0 - 3 = -3.
    for (int k = n - 2; k >= 0; --k)
        d[size_t(k)] = d[size_t(k)] * d[size_t(k + 1)] + u[size_t(k)];
}

double SplineInterpolator::value(double x)
{
    const int n = m_x.size();
    // With fewer than two points there is no curve and the input is returned unchanged, even if
    // one point was added.
    if (n < 2)
        return x;
    if (m_secondDerivatives.empty())
        buildSecondDerivatives();
    // Plain pointers: a table evaluates this hundreds of times per curve.
    const double* xs = m_x.constData();
    const double* ys = m_y.constData();
    if (x < xs[0])
        return ys[0];
    if (x > xs[n - 1])
        return ys[n - 1];
    // Halves the range until lo and hi are neighbours enclosing x.
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x >= xs[mid])
            lo = mid;
        else
            hi = mid;
    }
    const double h = xs[hi] - xs[lo];
    const double a = (xs[hi] - x) / h;
    const double b = (x - xs[lo]) / h;
    const double* d = m_secondDerivatives.data();
    // The straight line between the neighbours plus a cubic correction that is zero at both. In
    // the example x = 0.5 gives 0.5 + 0.1875 = 0.6875.
    return a * ys[lo] + b * ys[hi] + ((a * a * a - a) * d[lo] + (b * b * b - b) * d[hi]) * h * h / 6;
}
