/*
 * Samples the curve once, in the constructor, into resolution + 1 evenly spaced values, which
 * getValue then interpolates linearly. A linear kind or a list with no usable point leaves the
 * table empty, and getValue answers 0.5.
 */
#include "raw/pipeline/FlatCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

FlatCurve::FlatCurve(const std::vector<double>& points, bool periodic, int resolution)
    : m_periodic(periodic)
{
    if (points.empty() || int(points.front()) <= 0)
        return;
    std::vector<std::pair<double, double>> knots;
    // Starts past the kind; a last group cut off after its y still counts, since the tangents are
    // not read.
    for (std::size_t i = 1; i + 1 < points.size(); i += 4) {
        const double x = points[i], y = points[i + 1];
        if (std::isfinite(x) && std::isfinite(y))
            knots.emplace_back(std::min(1.0, std::max(0.0, x)), std::min(1.0, std::max(0.0, y)));
    }
    if (knots.empty())
        return;
    std::sort(knots.begin(), knots.end());
    const int n = std::max(2, resolution);
    m_samples.resize(std::size_t(n) + 1);
    const std::size_t k = knots.size();
    for (int s = 0; s <= n; ++s) {
        const double x = double(s) / n;
        double y;
        if (k == 1) {
            y = knots[0].second;
        } else {
            // The segment holding x; a periodic curve joins the last point to the first across 1.
            std::size_t hi = 0;
            while (hi < k && knots[hi].first < x)
                ++hi;
            std::pair<double, double> a, b;
            // With knots (0.2, 0.4) and (0.8, 0.6), x = 0.9 lies past the last one: b moves to 1.2
            // and y = 0.6 - 0.2 * 0.1 / 0.4 = 0.55.
            if (hi == 0 || hi == k) {
                if (!m_periodic) {
                    m_samples[std::size_t(s)] = hi == 0 ? knots.front().second : knots.back().second;
                    continue;
                }
                // Across the wrap: from the last point to the first one turn later.
                a = knots.back();
                b = knots.front();
                if (hi == 0)
                    a.first -= 1.0;
                else
                    b.first += 1.0;
            } else {
                a = knots[hi - 1];
                b = knots[hi];
            }
            const double span = b.first - a.first;
            // Periodic knots at both 0 and 1 make the wrap segment zero wide at x = 0; the first
            // knot's value is taken instead of dividing by zero.
            y = span > 1e-12 ? a.second + (b.second - a.second) * (x - a.first) / span : b.second;
        }
        m_samples[std::size_t(s)] = y;
    }
    m_identity = std::all_of(m_samples.begin(), m_samples.end(), [](double v) { return std::fabs(v - 0.5) < 1e-6; });
}

double FlatCurve::getValue(double x) const
{
    if (m_samples.empty() || !std::isfinite(x))
        return 0.5;
    if (m_periodic)
        x -= std::floor(x);
    x = std::min(1.0, std::max(0.0, x));
    const double pos = x * double(m_samples.size() - 1);
    // At x = 1 on a non-periodic curve pos is the last index; holding i one lower makes f = 1 and
    // keeps i + 1 inside the table.
    const std::size_t i = std::min(std::size_t(pos), m_samples.size() - 2);
    const double f = pos - double(i);
    return m_samples[i] + (m_samples[i + 1] - m_samples[i]) * f;
}
