/*
 * Evaluates a cubic Bezier curve and splits it into short pieces by repeated halving, with the
 * length measured through pointAt().
 */
#include "editor/objects/CubicSegment.h"

#include <QLineF>

#include <cmath>

CubicSegment::CubicSegment(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3)
    : points{p0, p1, p2, p3}
{
}

QPointF CubicSegment::pointAt(qreal t) const
{
    // De Casteljau's scheme, three rounds of linear blending: t = 0 gives points[0] and t = 1
    // gives points[3].
    const QPointF a = points[0] + (points[1] - points[0]) * t;
    const QPointF b = points[1] + (points[2] - points[1]) * t;
    const QPointF c = points[2] + (points[3] - points[2]) * t;
    const QPointF d = a + (b - a) * t;
    const QPointF e = b + (c - b) * t;
    return d + (e - d) * t;
}

void CubicSegment::subdivide(qreal maxLength, std::vector<CubicSegment>& out) const
{
    qreal length = 0;
    QPointF previous = pointAt(0);
    for (int k = 1; k <= 4; ++k) {
        const QPointF p = pointAt(k / 4.0);
        length += QLineF(previous, p).length();
        previous = p;
    }
    // Not finite or not positive: halving would never end.
    if (!(maxLength > 0) || !std::isfinite(length) || !(maxLength < length)) {
        out.push_back(*this);
        return;
    }
    // The same scheme at t = 1/2 yields the control points of both halves. They share mid, so the
    // pieces join without a gap. A straight, evenly spaced segment of length 100 with maxLength 30
    // ends as four pieces of 25.
    const QPointF p01 = (points[0] + points[1]) / 2;
    const QPointF p12 = (points[1] + points[2]) / 2;
    const QPointF p23 = (points[2] + points[3]) / 2;
    const QPointF p012 = (p01 + p12) / 2;
    const QPointF p123 = (p12 + p23) / 2;
    const QPointF mid = (p012 + p123) / 2;
    CubicSegment(points[0], p01, p012, mid).subdivide(maxLength, out);
    CubicSegment(mid, p123, p23, points[3]).subdivide(maxLength, out);
}
