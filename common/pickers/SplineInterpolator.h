#pragma once

#include <QVector>

#include <vector>

// Natural cubic spline through (x, y) points, flat beyond the first and last point.
class SplineInterpolator {
public:
    SplineInterpolator();
    virtual ~SplineInterpolator();

    // Keeps x ascending; a point at an existing x replaces that point's y.
    void addPoint(double x, double y);
    double value(double x);

private:
    void buildSecondDerivatives();

    QVector<double> m_x;
    QVector<double> m_y;
    // Built on the first evaluation after a change; empty means not built.
    std::vector<double> m_secondDerivatives;
};
