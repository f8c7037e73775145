#pragma once

#include <QPointF>

#include <vector>

// A cubic Bezier segment: start, first control, second control, end.
class CubicSegment
{
public:
    CubicSegment() = default;
    CubicSegment(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3);

    QPointF pointAt(qreal t) const;

    // Appends to `out`, in order along the curve, pieces no longer than maxLength (by the chord
    // polygon through t = 0, 1/4, 1/2, 3/4, 1), halving at t = 1/2 as often as needed.
    void subdivide(qreal maxLength, std::vector<CubicSegment>& out) const;

    QPointF points[4];
};
