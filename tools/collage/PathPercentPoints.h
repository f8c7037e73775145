#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QVector>

// Points at fractions of a path's length, as QPainterPath::pointAtPercent gives them, bit for
// bit: the same operations in the same order, with the path measured once here instead of twice
// on every call. A curve Qt would not accept on its own (its points all the same) cannot be
// measured alone; such a path is asked of Qt on every call.
class PathPercentPoints {
public:
    explicit PathPercentPoints(const QPainterPath& path);

    QPointF pointAt(qreal t) const;

private:
    struct Segment {
        QPointF p[4];
        qreal start = 0; // the length before this segment
        qreal length = 0;
        qreal end = 0; // start + length, as Qt's running sum gives it
        bool last = false; // ends on the path's last element
    };

    QPainterPath m_path;
    QVector<Segment> m_segments;
    qreal m_total = 0;
    qreal m_endLength = 0;
    bool m_exact = true;
};
