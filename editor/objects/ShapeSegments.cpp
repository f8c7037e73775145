/*
 * Builds the centre line of a straight or bent line and the filled region of an arrow along it.
 * Inner knots are stored as offsets relative to the line's length and direction, so a bend scales
 * and turns with the line. An arrow is first laid out horizontally around the rectangle's centre:
 * the head decides where the shaft must stop, the shaft is trimmed to that point and stroked, and
 * the head is moved onto its end. The union of both is turned into the rectangle's diagonal last.
 */
#include "editor/objects/ShapeSegments.h"

#include "common/widgets/DashPattern.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The height of an equilateral triangle with side 1.
constexpr double kHalfSqrt3 = 0.86602540378443864676;

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}

QPointF rotated(const QPointF& p, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
}

QPainterPath cubic(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3)
{
    QPainterPath path(p0);
    path.cubicTo(p1, p2, p3);
    return path;
}

// The part [0, t] of a cubic (de Casteljau): its control points and end.
void splitCubic(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t,
                QPointF* c1, QPointF* c2, QPointF* end)
{
    const QPointF p01 = p0 + (p1 - p0) * t;
    const QPointF p12 = p1 + (p2 - p1) * t;
    const QPointF p23 = p2 + (p3 - p2) * t;
    const QPointF p012 = p01 + (p12 - p01) * t;
    const QPointF p123 = p12 + (p23 - p12) * t;
    *c1 = p01;
    *c2 = p012;
    *end = p012 + (p123 - p012) * t;
}

// Where a trimmed cubic must end so that it stops `cut` (along the curve) before p3.
double trimmedPercent(const QPainterPath& curve, double cut)
{
    // A cut longer than the curve gives 0, which shrinks it to its first point. For a single cubic
    // the result is also the Bezier parameter, so it can go straight into splitCubic.
    return curve.percentAtLength(std::max(curve.length() - cut, 0.0));
}

QPainterPath closedPolygon(const QVector<QPointF>& points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    // Closing matters for the stroker, which then puts a join at the first corner instead of two
    // caps.
    path.closeSubpath();
    return path;
}

// A head before stroking. The base is the x at which the shaft's centre line has to end, and taper
// allows the shaft to narrow towards its tail.
struct Head {
    QPainterPath figure;
    double base = 0.0;
    bool stroked = true;
    bool filled = true;
    bool taper = false;
    // Stroke width as a share of the head scale.
    double strokeShare = 1.0;
};

// The head figures of the arrow lying along +x at height y0 and ending at x1.
Head headFigure(const QString& name, double w, double x1, double y0)
{
    const double k = name.contains(QLatin1String("_big")) ? 1.8 : 1.0;
    const bool open = name.contains(QLatin1String("_open"));
    const double h = w / 2.0;
    Head head;
    head.filled = !open;
    if (name == QLatin1String("o") || name == QLatin1String("o_big") || name == QLatin1String("o_open_big")) {
        // The figure stops half a stroke short of x1, so that its outline ends at x1. With w = 10
        // and x1 = 100 the plain circle spans 82 to 95, its stroke 77 to 100, and the base is 77,
        // the stroke's back edge.
        const double u = 1.3 * w * k;
        head.figure.addEllipse(QRectF(x1 - h - u, y0 - u / 2.0, u, u));
        head.base = x1 - w - u;
    } else if (name == QLatin1String("diamond") || name == QLatin1String("diamond_big")
               || name == QLatin1String("diamond_open_big")) {
        const double u = std::sqrt(2.0) * 1.3 * w * k;
        // The front corner lies 0.7 w before x1, about what a mitred right angle of stroke width w
        // sticks out.
        const double t = x1 - u - 0.7 * w;
        head.figure = closedPolygon({QPointF(t, y0), QPointF(t + u / 2.0, y0 - u / 2.0), QPointF(t + u, y0),
                                     QPointF(t + u / 2.0, y0 + u / 2.0)});
        head.base = t;
    } else if (name == QLatin1String("square") || name == QLatin1String("square_big")
               || name == QLatin1String("square_open_big")) {
        const double u = 1.3 * w * k;
        head.figure.addRect(QRectF(x1 - h - u, y0 - u / 2.0, u, u));
        head.base = x1 - w - u;
    } else if (name == QLatin1String("angle60") || name == QLatin1String("angle60_big")) {
        const double u = 4.0 * w * k;
        head.figure.moveTo(x1 - kHalfSqrt3 * u, y0 - u / 2.0 + h);
        // A mitred tip of about 60 degrees reaches roughly w past its corner, so the corner is set
        // back by w.
        head.figure.lineTo(x1 - w, y0);
        head.figure.lineTo(x1 - kHalfSqrt3 * u, y0 + u / 2.0 - h);
        head.filled = false;
        head.base = x1 - 1.5 * w;
    } else if (name == QLatin1String("triangle60") || name == QLatin1String("triangle60_big")
               || name == QLatin1String("triangle60_open_big")) {
        const double u = 3.0 * w * k;
        const double t = x1 - kHalfSqrt3 * u;
        head.figure = closedPolygon(
                {QPointF(t, y0), QPointF(t, y0 - u / 2.0 + h), QPointF(x1 - w, y0), QPointF(t, y0 + u / 2.0 - h)});
        head.base = t;
        head.taper = true;
    } else if (name == QLatin1String("stealth")) {
        const double u = 2.7 * w * k;
        const double b = 1.5 * w * k;
        const double c = 0.7 * w * k;
        // The back is notched: with w = 10 and x1 = 100 the notch is at 67, the barbs at 60 and
        // the tip at 94. The shaft ends at 64.5, between barbs and notch.
        const double cx = x1 - u - 0.6 * w;
        head.figure = closedPolygon(
                {QPointF(cx, y0), QPointF(cx - c, y0 - b), QPointF(cx + u, y0), QPointF(cx - c, y0 + b)});
        head.base = cx - 0.25 * w;
        head.filled = true;
        head.taper = true;
        head.strokeShare = 0.5;
    } else if (name == QLatin1String("stealth_big") || name == QLatin1String("stealth_open_big")) {
        const double u = 2.7 * w * k;
        const double b = 1.5 * w * k;
        const double c = 0.6 * w * k;
        const double v = x1 - u - 0.15 * w;
        head.figure = closedPolygon({QPointF(v, y0), QPointF(v - c, y0 - b + h), QPointF(x1 - 1.15 * w, y0),
                                     QPointF(v - c, y0 + b - h)});
        head.base = x1 - u - h;
        head.taper = true;
    } else {
        // Any other name gets this solid notched arrow. It is not stroked, so its tip lies exactly
        // on x1; with w = 10 it is 35 long from notch to tip.
        const double s = 3.5 * w * k;
        const double t = x1 - s;
        head.figure = closedPolygon({QPointF(t, y0), QPointF(t - w * k, y0 - 2.0 * w * k), QPointF(x1, y0),
                                     QPointF(t - w * k, y0 + 2.0 * w * k)});
        head.base = t;
        head.stroked = false;
        head.filled = true;
        head.taper = true;
    }
    return head;
}

} // namespace

bool ShapeSegments::isStraight() const
{
    const int n = std::clamp(count, int(MinCount), int(MaxCount));
    // Only the offset across the line counts, as a share of its length: on a line of 200 a knot
    // less than 2 off the axis is still straight. Knots shifted along the line bend nothing, and
    // one segment has no inner knot to test.
    for (int j = 0; j < n - 1; ++j) {
        if (std::abs(vectors[j].y()) >= 0.01)
            return false;
    }
    return true;
}

// p1 and p2 are the full ends that the knots are placed between; s and e are the ends actually
// wanted. Keeping them apart lets a head shorten the line without changing its bend. The output
// pointers may be null.
QPainterPath ShapeSegments::segmentPath(const QPointF& p1, const QPointF& p2, const QPointF& s, const QPointF& e,
                                        QPointF* endPoint, double* endAngle, bool* bent) const
{
    if (endPoint)
        *endPoint = e;
    if (endAngle)
        *endAngle = 0.0;
    if (bent)
        *bent = false;
    if (isStraight()) {
        QPainterPath path(s);
        path.lineTo(e);
        return path;
    }
    const int n = std::clamp(count, int(MinCount), int(MaxCount));
    const double d = length(p2 - p1);
    const double a = std::atan2(p2.y() - p1.y(), p2.x() - p1.x());
    const double f = mirrored ? -1.0 : 1.0;
    QVector<QPointF> knots(n + 1);
    knots[0] = p1;
    knots[n] = p2;
    for (int j = 1; j < n; ++j) {
        const QPointF v = vectors[j - 1];
        // The knot sits at j/n of the way plus its own offset. From (0, 0) to (100, 0) with two
        // segments, an offset of (0, 0.2) gives (50, 20), or (50, -20) when mirrored.
        knots[j] = p1 * (double(n - j) / n) + p2 * (double(j) / n) + rotated(QPointF(v.x(), f * v.y()), a) * d;
    }
    QPainterPath path;
    double angle = 0.0;
    if (curve) {
        QVector<QPointF> c1, c2;
        // Solved with the untrimmed knots, so that the trimming below shortens the curve without
        // reshaping it.
        bezierControlPoints(knots, &c1, &c2);
        {
            QPainterPath last = cubic(knots[n - 1], c1[n - 1], c2[n - 1], knots[n]);
            last.lineTo(knots[n]);
            // Qt's path angles run counter-clockwise, while QTransform turns clockwise on screen,
            // hence the sign.
            angle = -last.angleAtPercent(1.0);
        }
        if (s != p1) {
            // Trim the start: split the reversed first segment and keep the part from knot 1.
            const QPainterPath reversed = cubic(knots[1], c2[0], c1[0], knots[0]);
            const double t = trimmedPercent(reversed, length(s - p1));
            QPointF a1, a2, start;
            splitCubic(knots[1], c2[0], c1[0], knots[0], t, &a1, &a2, &start);
            // The kept part runs from knot 1 back to the new start, so its two control points are
            // stored in swapped order.
            knots[0] = start;
            c1[0] = a2;
            c2[0] = a1;
        }
        if (e != p2) {
            const QPainterPath lastSegment = cubic(knots[n - 1], c1[n - 1], c2[n - 1], knots[n]);
            const double t = trimmedPercent(lastSegment, length(e - p2));
            QPointF b1, b2, end;
            splitCubic(knots[n - 1], c1[n - 1], c2[n - 1], knots[n], t, &b1, &b2, &end);
            c1[n - 1] = b1;
            c2[n - 1] = b2;
            knots[n] = end;
            // Points from the trimmed end to the full end, so that a head placed there aims at p2.
            angle = degrees(std::atan2(p2.y() - end.y(), p2.x() - end.x()));
        }
        path.moveTo(knots[0]);
        for (int j = 0; j < n; ++j)
            path.cubicTo(c1[j], c2[j], knots[j + 1]);
        path.lineTo(knots[n]);
    } else {
        if (s != p1) {
            const double reach = length(knots[1] - p1);
            // Trimming goes along the first segment and at most up to knot 1: a cut of 5 on a
            // segment of 50 gives 0.1. A segment without length gives 1, which avoids dividing by
            // zero.
            const double share = reach > 0.0 ? std::min(length(s - p1) / reach, 1.0) : 1.0;
            knots[0] = p1 + (knots[1] - p1) * share;
        } else {
            knots[0] = s;
        }
        const bool trimmedEnd = e != p2;
        if (trimmedEnd) {
            const double reach = length(knots[n - 1] - p2);
            const double share = reach > 0.0 ? std::min(length(e - p2) / reach, 1.0) : 1.0;
            knots[n] = p2 + (knots[n - 1] - p2) * share;
        } else {
            knots[n] = e;
        }
        path.moveTo(knots[0]);
        for (int j = 1; j <= n; ++j)
            path.lineTo(knots[j]);
        angle = trimmedEnd ? degrees(std::atan2(p2.y() - knots[n].y(), p2.x() - knots[n].x()))
                           : -path.angleAtPercent(1.0);
    }
    if (endPoint)
        *endPoint = path.pointAtPercent(1.0);
    if (endAngle)
        *endAngle = angle;
    if (bent)
        *bent = true;
    return path;
}

QPainterPath ShapeSegments::arrowPath(const QString& headName, const QRectF& rect, const QPen& pen,
                                      double minTaperWidth, double* headRatio) const
{
    const QRectF r = rect.normalized();
    // The arrow is as long as the rectangle's diagonal: 30 by 40 gives a length of 50 and an angle
    // of about 53 degrees.
    const double l = length(r.bottomRight() - r.topLeft());
    const double theta = degrees(std::atan2(r.bottom() - r.top(), r.right() - r.left()));
    const QPointF centre = r.center();
    const double x0 = centre.x() - l / 2.0;
    const double x1 = centre.x() + l / 2.0;
    const double y0 = centre.y();

    // A short arrow shrinks its head and its stroke together.
    const double penWidth = pen.widthF();
    double w = penWidth;
    // With a length of 50 and a pen of 10 the stroke shrinks to about 7.14 and the ratio reported
    // is about 0.71.
    if (7.0 * w > l)
        w = l / 7.0;
    if (headRatio)
        *headRatio = penWidth > 0.0 ? w / penWidth : 1.0;
    const double h = w / 2.0;

    Head head = headFigure(headName, w, x1, y0);
    QPainterPath headPath;
    if (head.stroked) {
        QPainterPathStroker stroker;
        stroker.setCapStyle(pen.capStyle());
        stroker.setJoinStyle(pen.joinStyle());
        stroker.setMiterLimit(pen.miterLimit());
        stroker.setWidth(w * head.strokeShare);
        headPath = stroker.createStroke(head.figure);
        // The stroke covers only a band along the contour; without the union a filled head would
        // have a hole.
        if (head.filled)
            headPath = headPath.united(head.figure);
    } else {
        headPath = head.figure;
    }

    // The shaft starts half a width after x0, which leaves room for a square or round cap to end
    // at x0, and stops at the head's base.
    const double t = head.base;
    QPointF endPoint;
    double endAngle = 0.0;
    bool bent = false;
    QPainterPath shaft =
            segmentPath(QPointF(x0, y0), QPointF(x1, y0), QPointF(x0 + h, y0), QPointF(t, y0), &endPoint, &endAngle, &bent);
    if (bent) {
        // The head follows the shaft's trimmed end and its direction.
        QTransform turn;
        // Read from the bottom up: the head is first shifted so that its base lies on the shaft's
        // end, then turned about that point.
        turn.translate(endPoint.x(), endPoint.y());
        turn.rotate(endAngle);
        turn.translate(-endPoint.x(), -endPoint.y());
        headPath = turn.map(headPath.translated(endPoint - QPointF(t, y0)));
    }

    QPainterPathStroker shaftStroker;
    shaftStroker.setCapStyle(pen.capStyle());
    shaftStroker.setJoinStyle(Qt::RoundJoin);
    shaftStroker.setWidth(w);
    // Dash lengths count in stroke widths, so they shrink along with a short arrow. Above the
    // limit the shaft is stroked solid, which keeps the number of outline pieces bounded.
    if (pen.style() == Qt::CustomDashLine && dashRepetitions(shaft, pen.dashPattern(), w) <= MaxOutlineDashes) {
        shaftStroker.setDashPattern(pen.dashPattern());
        shaftStroker.setDashOffset(pen.dashOffset());
    }
    // From here on the shaft is a region instead of a centre line.
    shaft = shaftStroker.createStroke(shaft);

    if (head.taper && !bent && pen.style() == Qt::SolidLine && w > minTaperWidth) {
        QRectF band = shaft.boundingRect();
        // Cuts off a cap that reaches past the head's base but keeps an overlap of 0.5, so that
        // shaft and head meet without a gap.
        band.setRight(t + 0.5);
        QPainterPath clip;
        clip.addRect(band);
        shaft = shaft.intersected(clip);
        // The tail keeps a tenth of the height but at least the minimum: a band 20 high with a
        // minimum of 1 gives g = 2 and q = 9, so 9 is taken off above and below.
        const double g = std::max(0.1 * band.height(), minTaperWidth);
        const double q = std::max(band.height() - g, 0.0) / 2.0;
        const QPolygonF from({band.topLeft(), band.topRight(), band.bottomRight(), band.bottomLeft()});
        const QPolygonF to({QPointF(band.left(), band.top() + q), band.topRight(), band.bottomRight(),
                            QPointF(band.left(), band.bottom() - q)});
        QTransform taper;
        // An empty band or a mapping that cannot be solved leaves the shaft at its full width. The
        // right corners stay put in the mapping, so the joint with the head is unchanged.
        if (band.width() > 0.0 && band.height() > 0.0 && QTransform::quadToQuad(from, to, taper))
            shaft = taper.map(shaft);
    }

    QPainterPath arrow = shaft.united(headPath);
    // Turning about the centre brings x0 onto the top left corner and x1 onto the bottom right
    // one.
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(theta);
    turn.translate(-centre.x(), -centre.y());
    return turn.map(arrow);
}

// Finds control points for a smooth curve through all knots, with equal first and second
// derivatives where segments meet and no curvature at the two ends. Each output gets one point per
// segment; fewer than two knots leave both empty.
void ShapeSegments::bezierControlPoints(const QVector<QPointF>& knots, QVector<QPointF>* first,
                                        QVector<QPointF>* second)
{
    const int m = knots.size() - 1;
    first->clear();
    second->clear();
    if (m < 1)
        return;
    // Handled apart because the first and last equation below would fall into the same slot.
    if (m == 1) {
        // One segment: the straight cubic through the thirds.
        *first = {knots[0] + (knots[1] - knots[0]) / 3.0};
        *second = {knots[0] + (knots[1] - knots[0]) * (2.0 / 3.0)};
        return;
    }
    QVector<QPointF> rhs(m);
    rhs[0] = knots[0] + 2.0 * knots[1];
    for (int i = 1; i < m - 1; ++i)
        rhs[i] = 4.0 * knots[i] + 2.0 * knots[i + 1];
    rhs[m - 1] = (8.0 * knots[m - 1] + knots[m]) / 2.0;

    // Tridiagonal solve, both coordinates at once.
    QVector<QPointF> x(m);
    QVector<double> tau(m);
    double beta = 2.0;
    x[0] = rhs[0] / beta;
    for (int i = 1; i < m; ++i) {
        tau[i] = 1.0 / beta;
        // The pivot starts at 2 and is at least 3 afterwards, so the division cannot hit zero.
        beta = (i < m - 1 ? 4.0 : 3.5) - tau[i];
        x[i] = (rhs[i] - x[i - 1]) / beta;
    }
    // Back substitution, from the last but one unknown down to the first. Knots 0, 30, 60 give 30
    // and 40 in the forward pass and 10 and 40 after this.
    for (int i = 1; i < m; ++i)
        x[m - i - 1] -= tau[m - i] * x[m - i];

    first->resize(m);
    second->resize(m);
    // An inner second point mirrors the next segment's first point about their shared knot, which
    // keeps the tangent unbroken. For knots 0, 30, 60 the second points are 20 and 50.
    for (int i = 0; i < m; ++i) {
        (*first)[i] = x[i];
        (*second)[i] = i < m - 1 ? 2.0 * knots[i + 1] - x[i + 1] : (knots[m] + x[m - 1]) / 2.0;
    }
}

QString ShapeSegments::typeName(int count, bool curve)
{
    if (count == 2)
        return curve ? QStringLiteral("segment2_curve") : QStringLiteral("segment2");
    if (count == 3)
        return curve ? QStringLiteral("segment3_curve") : QStringLiteral("segment3");
    // One segment is straight either way, so the curve flag has no name of its own here; counts
    // other than 2 and 3 also end up with this name.
    return QStringLiteral("segment1");
}
