#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// The bend of a line or arrow shape and the paths built from it: the line itself (straight, a
// polyline through one or two inner points, or a smooth curve through them) and the arrow, a
// shaft with one of the named heads. Inner point j + 1 sits at its place on the straight line
// moved by vectors[j], x along the line and y across it, in units of the line's length.
struct ShapeSegments {
    enum { MinCount = 1, MaxCount = 3 };

    int count = 2;
    bool curve = true;
    QPointF vectors[2];
    // The item rectangle is inverted in exactly one direction: the bend turns the other way.
    bool mirrored = false;

    // Every used vector lies (nearly) on the line.
    bool isStraight() const;
    // The line from p1 to p2, trimmed to start at s and end at e.
    QPainterPath segmentPath(const QPointF& p1, const QPointF& p2, const QPointF& s, const QPointF& e,
                             QPointF* endPoint = nullptr, double* endAngle = nullptr, bool* bent = nullptr) const;
    // The arrow along the diagonal of rect as one filled path; headRatio is the head scale
    // divided by the pen width (1 for a pen of width 0).
    QPainterPath arrowPath(const QString& headName, const QRectF& rect, const QPen& pen, double minTaperWidth,
                           double* headRatio = nullptr) const;

    // Control points of the smooth cubic spline through knots (at least three knots): segment i
    // runs from knots[i] through first[i] and second[i] to knots[i + 1].
    static void bezierControlPoints(const QVector<QPointF>& knots, QVector<QPointF>* first, QVector<QPointF>* second);
    // "segment1", "segment2", "segment2_curve", "segment3" or "segment3_curve".
    static QString typeName(int count, bool curve);
};
