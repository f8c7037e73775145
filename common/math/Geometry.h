#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Plane geometry shared by the canvases, the collage layout, hit tests and the path tools.
// Rounding to whole numbers is roundToInt in common/math/RoundToInt.h.

// The line a x + b y + c = 0, not normalised.
struct Line {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

// Four corner points in order.
struct Quad {
    QPointF p[4];
};

double degreesToRadians(double degrees);
double pointDistance(const QPointF& p, const QPointF& q);
Line lineThroughPoints(const QPointF& p, const QPointF& q);
// Parallel lines give (0, 0).
QPointF lineIntersection(const Line& l1, const Line& l2);
QPointF perpendicularFoot(const Line& l, const QPointF& p);
// The same line moved by (dx, dy).
Line translatedLine(const Line& l, double dx, double dy);
// Distance of p from the line through p1 and p2.
double pointLineDistance(const QPointF& p1, const QPointF& p2, const QPointF& p);
// The same distance of p from the line through a and b, under the objects' name.
inline double distanceToLine(const QPointF& a, const QPointF& b, const QPointF& p)
{
    return pointLineDistance(a, b, p);
}
// The angle from u to v in radians, in [-pi, pi]; 0 when either has no length.
double signedAngleBetween(const QPointF& u, const QPointF& v);
// The points turned around the centre, grown by one pixel on each side.
QRectF rotatedPointsBoundingRect(int angleDegrees, const QList<QPointF>& points, const QPointF& centre);
// The size a width x height rectangle covers once turned, plus one pixel each way.
QSizeF rotatedBoundingSize(int width, int height, double angleDegrees);
// The 8 low bits in reverse order.
int reverseBits8(int value);
// Whether a drawing's view box can be turned into whole pixels: every edge a finite number
// within ±2^29, so that rounding it to a QRect and that rectangle's width and height stay inside
// an int. View boxes come from the files; one at 7.7e25 made QRect::height() overflow.
bool usableViewBox(const QRectF& box);
