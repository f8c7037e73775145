/*
 * Breaks a painter path into cubic segments once, then answers position queries from that table.
 * The constructor walks the path's elements and stores each line or curve with its length and its
 * place in the running sum. pointAt finds the segment that covers the requested fraction and
 * blends its four points. When the table could not be completed, m_exact is false and queries go
 * to the stored path instead.
 */
#include "tools/collage/PathPercentPoints.h"

#include "imageworker/CubicBlend.h"

#include <QLineF>

#include <algorithm>

PathPercentPoints::PathPercentPoints(const QPainterPath& path) : m_path(path)
{
    const int count = path.elementCount();
    if (count < 2)
        return;
    m_total = path.length();
    const int lastElement = count - 1;
    qreal running = 0;
    for (int i = 0; i <= lastElement; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.type == QPainterPath::LineToElement) {
            // A line becomes a cubic with control points at its thirds, so pointAt can blend lines
            // and curves alike.
            Segment s;
            const QPointF a = path.elementAt(i - 1);
            const QPointF delta = QPointF(e) - a;
            s.p[0] = a;
            s.p[1] = a + delta / 3;
            s.p[2] = a + 2 * delta / 3;
            s.p[3] = e;
            s.length = QLineF(a, e).length();
            s.start = running;
            running += s.length;
            s.end = running;
            s.last = i == lastElement;
            m_segments.append(s);
        } else if (e.type == QPainterPath::CurveToElement) {
            if (i + 2 > lastElement) {
                m_exact = false;
                return;
            }
            Segment s;
            s.p[0] = path.elementAt(i - 1);
            s.p[1] = e;
            s.p[2] = path.elementAt(i + 1);
            s.p[3] = path.elementAt(i + 2);
            // The curve's own length, measured by Qt as one path of one curve.
            QPainterPath alone(s.p[0]);
            alone.cubicTo(s.p[1], s.p[2], s.p[3]);
            if (alone.elementCount() != 4) {
                m_exact = false;
                return;
            }
            s.length = alone.length();
            s.start = running;
            running += s.length;
            s.end = running;
            s.last = i + 2 == lastElement;
            m_segments.append(s);
            // A curve takes three elements; this steps over the two just read.
            i += 2;
        }
    }
    m_endLength = running;
}

QPointF PathPercentPoints::pointAt(qreal t) const
{
    if (!m_exact)
        return m_path.pointAtPercent(t);
    if (t < 0 || t > 1)
        return m_path.pointAtPercent(t); // Qt's warning and its null point
    const int count = m_path.elementCount();
    if (count == 0)
        return QPointF();
    if (count == 1)
        return m_path.elementAt(0);
    const Segment* found = nullptr;
    // With lines of 30 and 10, t = 0.5 picks the first, as 30 / 40 is at least 0.5, and u becomes
    // 20 / 30. The last segment is accepted without the comparison, because rounding in the
    // running sum could leave its end just below the total.
    for (const Segment& s : m_segments) {
        if (s.last || s.end / m_total >= t) {
            found = &s;
            break;
        }
    }
    // Past every segment Qt answers with an all-zero curve.
    QPointF p[4];
    qreal start = m_endLength;
    qreal length = 0;
    if (found) {
        std::copy(found->p, found->p + 4, p);
        start = found->start;
        length = found->length;
    }
    const qreal u = qBound(qreal(0), (m_total * t - start) / length, qreal(1));
    const qreal m = 1. - u;
    auto blend = [u, m](qreal x1, qreal x2, qreal x3, qreal x4) { return cubicBlend(x1, x2, x3, x4, u, m); };
    return QPointF(blend(p[0].x(), p[1].x(), p[2].x(), p[3].x()), blend(p[0].y(), p[1].y(), p[2].y(), p[3].y()));
}
