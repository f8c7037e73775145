/*
 * Pure functions on points, lines, angles and boxes that keep no state between calls. Line
 * coefficients come from lineThroughPoints and are consumed by the intersection, foot and
 * translation helpers, while the two bounding functions share degreesToRadians. Degenerate input,
 * such as a line with no direction or a vector with no length, gets a fixed answer instead of a
 * division by zero.
 */
#include "common/math/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double degreesToRadians(double degrees)
{
    return degrees * kPi / 180.0;
}

double pointDistance(const QPointF& p, const QPointF& q)
{
    return std::hypot(q.x() - p.x(), q.y() - p.y());
}

Line lineThroughPoints(const QPointF& p, const QPointF& q)
{
    // Two equal points give a = b = c = 0, a line without direction, which lineIntersection and
    // perpendicularFoot both catch. For (0, 0) and (2, 2) the result is 2x - 2y = 0.
    return Line{q.y() - p.y(), p.x() - q.x(), q.x() * p.y() - p.x() * q.y()};
}

QPointF lineIntersection(const Line& l1, const Line& l2)
{
    const double det = l1.a * l2.b - l2.a * l1.b;
    if (det == 0.0)
        return QPointF(0, 0);
    return QPointF((l1.b * l2.c - l2.b * l1.c) / det, (l1.c * l2.a - l2.c * l1.a) / det);
}

QPointF perpendicularFoot(const Line& l, const QPointF& p)
{
    const double n = l.a * l.a + l.b * l.b;
    if (n == 0.0)
        return p;
    // Dividing by the squared length of (a, b) makes up for the line not being normalised.
    const double d = -(l.a * p.x() + l.b * p.y() + l.c) / n;
    return QPointF(p.x() + l.a * d, p.y() + l.b * d);
}

Line translatedLine(const Line& l, double dx, double dy)
{
    // Substituting x - dx and y - dy changes c alone: x = 0 moved by dx = 3 gets c = -3, which is
    // x = 3.
    return Line{l.a, l.b, l.c - l.a * dx - l.b * dy};
}

double pointLineDistance(const QPointF& p1, const QPointF& p2, const QPointF& p)
{
    // A vertical line has no slope, so the horizontal gap is the distance.
    if (p1.x() == p2.x())
        return std::abs(p.x() - p1.x());
    const double s = (p2.y() - p1.y()) / (p2.x() - p1.x());
    return std::abs((p.y() - p1.y()) - s * (p.x() - p1.x())) / std::sqrt(1.0 + s * s);
}

double signedAngleBetween(const QPointF& u, const QPointF& v)
{
    const double lu = std::hypot(u.x(), u.y());
    const double lv = std::hypot(v.x(), v.y());
    if (lu == 0.0 || lv == 0.0)
        return 0.0;
    const double dot = u.x() * v.x() + u.y() * v.y();
    const double cross = u.x() * v.y() - u.y() * v.x();
    const double cosine = dot / (lu * lv);
    double angle;
    // Rounding can push the cosine of parallel vectors just past ±1, where acos gives NaN.
    if (cosine > 1.0 || cosine < -1.0)
        angle = dot >= 0.0 ? 0.0 : kPi;
    else
        angle = std::acos(cosine);
    return cross < 0.0 ? -angle : angle;
}

QRectF rotatedPointsBoundingRect(int angleDegrees, const QList<QPointF>& points, const QPointF& centre)
{
    if (points.isEmpty())
        return QRectF(centre, QSizeF(0, 0));
    const double t = degreesToRadians(angleDegrees);
    const double c = std::cos(t);
    const double s = std::sin(t);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const QPointF& p : points) {
        const double dx = p.x() - centre.x();
        const double dy = p.y() - centre.y();
        const double x = centre.x() + c * dx - s * dy;
        const double y = centre.y() + s * dx + c * dy;
        // The first point seeds the limits; starting from 0 would stretch the box to the origin.
        if (first) {
            minX = maxX = x;
            minY = maxY = y;
            first = false;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    return QRectF(QPointF(minX - 1, minY - 1), QPointF(maxX + 1, maxY + 1));
}

QSizeF rotatedBoundingSize(int width, int height, double angleDegrees)
{
    const double t = degreesToRadians(angleDegrees);
    const double c = std::cos(t);
    const double s = std::sin(t);
    const double hw = width / 2.0;
    const double hh = height / 2.0;
    const double xs[4] = {-hw, hw, hw, -hw};
    const double ys[4] = {-hh, -hh, hh, hh};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        // The turn runs the other way from rotatedPointsBoundingRect, which leaves the size
        // unchanged because the corners are symmetric about the centre. 100 x 50 at 90 degrees
        // gives about 51 x 101.
        const double x = xs[i] * c + ys[i] * s;
        const double y = -xs[i] * s + ys[i] * c;
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    return QSizeF(maxX - minX + 1, maxY - minY + 1);
}

int reverseBits8(int value)
{
    int r = 0;
    for (int i = 0; i < 8; ++i) {
        // Bit i lands on bit 7 - i, so 1 becomes 128 and 6 becomes 96; bits above the eighth are
        // dropped.
        if (value & (1 << i))
            r |= 1 << (7 - i);
    }
    return r;
}

bool usableViewBox(const QRectF& box)
{
    constexpr double limit = double(1 << 29);
    // The negated comparison also refuses NaN, for which every ordering test is false.
    for (double edge : {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()})
        if (!(std::fabs(edge) <= limit))
            return false;
    return true;
}
