/*
 * Breaks painter paths into pieces and builds new regions from them. The outline route splits a
 * path into subpaths, has one kernel flatten them to polylines and a second one widen these into
 * keyed pieces, then unites the pieces in key order. The extrusion route walks two matching paths
 * element by element and collects side faces, starting a new face where the side turns over.
 * Curves are cut at the point where they run parallel to the extrusion, because the side can turn
 * over there.
 */
#include "editor/objects/PathOutline.h"

#include "imageworker/ImagePointer.h"
#include "imageworker/ThreadUtil.h"

#include <QMap>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

bool isCubicAt(const QPainterPath& path, int i)
{
    // A cubic is stored as one curve element followed by two data elements holding the second
    // control point and the end. The bound is tested before the elements after i are read.
    return path.elementAt(i).isCurveTo() && i + 2 < path.elementCount()
           && path.elementAt(i + 1).type == QPainterPath::CurveToDataElement
           && path.elementAt(i + 2).type == QPainterPath::CurveToDataElement;
}

// Start, two control points and end, in that order.
struct Cubic {
    QPointF p[4];
};

// de Casteljau at t: the two halves.
void splitCubic(const Cubic& c, qreal t, Cubic* first, Cubic* second)
{
    // With t = 0.5 and points at 0, 1, 2, 3 on a line, the halves are 0, 0.5, 1, 1.5 and 1.5, 2,
    // 2.5, 3. Both share the split point exactly, so no gap opens between them.
    const QPointF p01 = c.p[0] + (c.p[1] - c.p[0]) * t;
    const QPointF p12 = c.p[1] + (c.p[2] - c.p[1]) * t;
    const QPointF p23 = c.p[2] + (c.p[3] - c.p[2]) * t;
    const QPointF p012 = p01 + (p12 - p01) * t;
    const QPointF p123 = p12 + (p23 - p12) * t;
    const QPointF p0123 = p012 + (p123 - p012) * t;
    *first = {{c.p[0], p01, p012, p0123}};
    *second = {{p0123, p123, p23, c.p[3]}};
}

QPainterPath cubicPath(const Cubic& c)
{
    QPainterPath p(c.p[0]);
    p.cubicTo(c.p[1], c.p[2], c.p[3]);
    return p;
}

// Folds a direction in degrees into 0..180, so that a line and its reverse compare equal: 270
// gives 90, and -30 gives 330 and then 150.
qreal foldedAngle(qreal a)
{
    if (a < 0)
        a += 360;
    while (a > 180)
        a -= 180;
    return a;
}

// Grows the near and far edges of one face side by side. Both edges must receive the same steps,
// since a flush joins them end to end into one contour.
class FaceBuilder
{
public:
    void flush()
    {
        if (m_near.isEmpty())
            return;
        // The reversed far edge begins at the far end, so the contour runs along the near edge,
        // across, and back along the far edge. The last side is left to the implicit closing of a
        // fill.
        m_near.connectPath(m_far.toReversed());
        m_faces.append(m_near);
        m_near = QPainterPath();
        m_far = QPainterPath();
    }

    void startIfEmpty(const QPointF& nearStart, const QPointF& farStart)
    {
        // QPainterPath also calls a path with nothing but a move empty.
        if (!m_near.isEmpty())
            return;
        m_near.moveTo(nearStart);
        m_far.moveTo(farStart);
    }

    // Needs startIfEmpty first: a line added to an empty path would start at the origin.
    void addLine(const QPointF& nearEnd, const QPointF& farEnd)
    {
        m_near.lineTo(nearEnd);
        m_far.lineTo(farEnd);
    }

    void addCubic(const Cubic& n, const Cubic& f)
    {
        startIfEmpty(n.p[0], f.p[0]);
        m_near.cubicTo(n.p[1], n.p[2], n.p[3]);
        m_far.cubicTo(f.p[1], f.p[2], f.p[3]);
    }

    QList<QPainterPath> faces() const { return m_faces; }

private:
    QPainterPath m_near;
    QPainterPath m_far;
    QList<QPainterPath> m_faces;
};

} // namespace

namespace PathOutline {

QList<QPainterPath> splitSubpaths(const QPainterPath& path)
{
    QList<QPainterPath> result;
    QPainterPath current;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // Drops subpaths that consist of a move alone.
            if (!current.isEmpty())
                result.append(current);
            current = QPainterPath(QPointF(e));
        } else if (e.isLineTo()) {
            current.lineTo(QPointF(e));
        } else if (e.isCurveTo()) {
            if (isCubicAt(path, i)) {
                current.cubicTo(QPointF(e), QPointF(path.elementAt(i + 1)), QPointF(path.elementAt(i + 2)));
                // Steps over the two data elements just used; the loop's own increment moves past
                // the curve element.
                i += 2;
            }
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

LinePaths pathToLinePaths(const QPainterPath& path, qreal scale, qreal pathWidth)
{
    const QList<QPainterPath> subpaths = splitSubpaths(path);
    LinePaths lines;
    if (subpaths.isEmpty())
        return lines;
    QVariantMap request;
    // The kernel gets raw pointers to these locals, so it has to be finished with them when
    // runImageKernel returns.
    request.insert(QStringLiteral("src"), pointerVariant(&subpaths));
    request.insert(QStringLiteral("dst"), pointerVariant(&lines));
    request.insert(QStringLiteral("scale"), double(scale));
    request.insert(QStringLiteral("pathWidth"), double(pathWidth));
    ThreadUtil::runImageKernel(QStringLiteral("PathToLinePath"), request, subpaths.size());
    return lines;
}

QPainterPath pathToOutline(const QPainterPath& path, qreal delta, qreal pathWidth)
{
    // The scale of 10 here and the "factor" of 10 below belong together: a change to one needs the
    // same change to the other.
    const LinePaths lines = pathToLinePaths(path, 10, pathWidth);
    if (lines.empty())
        return {};
    QMap<int, QPainterPath> pieces;
    QVector<int> index;
    QVariantMap request;
    request.insert(QStringLiteral("src"), pointerVariant(&lines));
    request.insert(QStringLiteral("dst"), pointerVariant(&pieces));
    request.insert(QStringLiteral("index"), pointerVariant(&index));
    request.insert(QStringLiteral("factor"), 10.0);
    request.insert(QStringLiteral("delta"), double(delta));
    ThreadUtil::runImageKernel(QStringLiteral("PathToOutline"), request, int(lines.size()));
    // Ascending keys, so the band finishing order does not matter.
    std::sort(index.begin(), index.end());
    // Adding painter paths with += unites their areas, so overlapping pieces merge rather than
    // cancel out under the odd-even fill.
    QPainterPath outline;
    for (int key : qAsConst(index))
        outline += pieces.value(key);
    return outline;
}

int faceOrientation(const QPointF& end, const QPointF& start, const QPointF& farStart)
{
    const QPointF u = start - end;
    const QPointF w = farStart - end;
    if (std::hypot(u.x(), u.y()) * std::hypot(w.x(), w.y()) == 0)
        return 0;
    // With end (0, 0) and start (10, 0), a far start of (10, 5) gives 50 and so 1, while (10, -5)
    // gives -50 and so 0. A far start on the line itself also gives 0.
    return u.x() * w.y() - u.y() * w.x() > 0 ? 1 : 0;
}

int findTangentPercent(const QPainterPath& path, qreal angle, int steps)
{
    // Fewer than 10 steps would make a tenth zero steps long, and the remainder below would divide
    // by zero.
    if (steps < 10)
        return -1;
    while (angle > 180)
        angle -= 180;
    qreal ends[11];
    // Samples the direction error at every tenth of the path first, so that the fine search can
    // pass over unpromising tenths.
    for (int k = 0; k <= 10; ++k)
        ends[k] = std::abs(foldedAngle(path.angleAtPercent(k / 10.0)) - angle);
    const int tenth = steps / 10;
    int best = -1;
    qreal bestError = 10;
    for (int c = 1; c < steps; ++c) {
        // At 200 steps this holds for c = 1, 21, 41 and so on. If both ends of the tenth are more
        // than 30 degrees off, c jumps from 1 to 20 and the loop goes on at 21. The cap of 9
        // covers leftover steps when steps is no multiple of 10.
        if (c % tenth == 1) {
            const int k = std::min(c / tenth, 9);
            if (ends[k] > 30 && ends[k + 1] > 30) {
                c += tenth - 1;
                continue;
            }
        }
        const qreal e = std::abs(foldedAngle(path.angleAtPercent(qreal(c) / steps)) - angle);
        if (e < 1 && e < bestError) {
            bestError = e;
            best = c;
        }
    }
    return best;
}

QList<QPainterPath> extrudePath(const QPainterPath& nearPath, const QPainterPath& farPath)
{
    FaceBuilder faces;
    const int count = std::min(nearPath.elementCount(), farPath.elementCount());
    // -1 means that no side is known yet, so it differs from both results of faceOrientation and
    // forces a new face.
    int orientation = -1;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = nearPath.elementAt(i);
        if (e.isMoveTo()) {
            faces.flush();
            orientation = -1;
        } else if (e.isLineTo() && i > 0) {
            const QPointF s = nearPath.elementAt(i - 1);
            const int k = faceOrientation(QPointF(e), s, farPath.elementAt(i - 1));
            if (k != orientation) {
                orientation = k;
                faces.flush();
            }
            faces.startIfEmpty(s, farPath.elementAt(i - 1));
            faces.addLine(QPointF(e), farPath.elementAt(i));
        } else if (e.isCurveTo() && i > 0 && isCubicAt(nearPath, i)) {
            const Cubic p{{nearPath.elementAt(i - 1), nearPath.elementAt(i), nearPath.elementAt(i + 1),
                           nearPath.elementAt(i + 2)}};
            const Cubic q{{farPath.elementAt(i - 1), farPath.elementAt(i), farPath.elementAt(i + 1),
                           farPath.elementAt(i + 2)}};
            // The extrusion direction is read at the first control point. Qt measures path angles
            // counter-clockwise while y grows downwards, hence 360 - theta below: an offset of
            // (10, 10) has theta 45 and matches a path angle of 315.
            const QPointF d = q.p[1] - p.p[1];
            qreal theta = std::atan2(d.y(), d.x()) * 180.0 / M_PI;
            if (theta < 0)
                theta += 360;
            // Written as a negation so that NaN is caught too, along with a tiny negative angle
            // that rounds up to 360.
            if (!(theta >= 0 && theta < 360))
                theta = 0;
            const int l = findTangentPercent(cubicPath(p), 360 - theta, 200);
            if (l <= 0) {
                if (orientation != faceOrientation(p.p[3], p.p[0], q.p[0]))
                    faces.flush();
                faces.addCubic(p, q);
            } else {
                Cubic a1, a2, b1, b2;
                // For a path of one cubic, Qt's percent is the Bezier parameter itself, so the
                // step found can be used directly as the split point. Both curves are split at the
                // same value to keep the halves matched.
                splitCubic(p, l / 200.0, &a1, &a2);
                splitCubic(q, l / 200.0, &b1, &b2);
                int v = faceOrientation(a1.p[3], a1.p[0], b1.p[0]);
                // Halves that face different ways must not share a face. If they agree with each
                // other and with the face in progress, both flushes are skipped and the face
                // simply continues.
                if (v != faceOrientation(a2.p[3], a2.p[0], b2.p[0]))
                    v = -1;
                if (orientation != v || v < 0)
                    faces.flush();
                faces.addCubic(a1, b1);
                if (orientation != v || v < 0)
                    faces.flush();
                faces.addCubic(a2, b2);
            }
            i += 2;
            // The side at the curve's end is not carried over, so the next line or curve begins a
            // new face.
            orientation = -1;
        }
    }
    faces.flush();
    return faces.faces();
}

QList<QPainterPath> extrudePaths(const QList<QPainterPath>& nearPaths, const QList<QPainterPath>& farPaths)
{
    QList<QPainterPath> faces;
    // Paths without a partner in the other list are left out.
    const int count = std::min(nearPaths.size(), farPaths.size());
    for (int i = 0; i < count; ++i)
        faces += extrudePath(nearPaths.at(i), farPaths.at(i));
    return faces;
}

} // namespace PathOutline
