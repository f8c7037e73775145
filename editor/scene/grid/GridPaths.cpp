/*
 * Computes composition grids as painter paths from a rectangle and an id. Even divisions need only
 * fractions of the sides; the ds ids start from the diagonals, drop a perpendicular on them from
 * each corner and derive further straight lines from where it lands. An id with no lines of its
 * own gives two empty paths.
 */
#include "editor/scene/grid/GridPaths.h"

namespace {

struct Line {
    // Points on the line satisfy a*x + b*y + c = 0.
    double a, b, c;
};

Line lineThrough(const QPointF& p1, const QPointF& p2)
{
    return Line{p2.y() - p1.y(), p1.x() - p2.x(), p2.x() * p1.y() - p1.x() * p2.y()};
}

QPointF foot(const QPointF& p, const Line& l)
{
    // The line must come from two distinct points: with a and b both 0 this would divide by zero.
    const double d = -(l.a * p.x() + l.b * p.y() + l.c) / (l.a * l.a + l.b * l.b);
    return QPointF(p.x() + l.a * d, p.y() + l.b * d);
}

QPointF intersect(const Line& l1, const Line& l2)
{
    const double det = l1.a * l2.b - l2.a * l1.b;
    // Parallel lines have no crossing, so the origin is returned in its place.
    if (det == 0.0)
        return QPointF(0, 0);
    return QPointF((l1.b * l2.c - l2.b * l1.c) / det, (l1.a * l2.c - l2.a * l1.c) / (l2.a * l1.b - l1.a * l2.b));
}

void segment(QPainterPath& path, const QPointF& from, const QPointF& to)
{
    path.moveTo(from);
    path.lineTo(to);
}

} // namespace

QStringList gridIdList()
{
    // A new id needs a branch in gridPaths as well; "1" has none and yields empty paths.
    return {QStringLiteral("1"),   QStringLiteral("2x2"), QStringLiteral("3x3"), QStringLiteral("4x4"),
            QStringLiteral("5x5"), QStringLiteral("ds0"), QStringLiteral("ds1"), QStringLiteral("ds2")};
}

QPair<QPainterPath, QPainterPath> gridPaths(const QRectF& rect, const QString& id)
{
    QPainterPath diagonal;
    QPainterPath lines;
    const double L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    const double W = R - L, H = B - T;

    int n = 0;
    if (id == QLatin1String("2x2"))
        n = 2;
    else if (id == QLatin1String("3x3"))
        n = 3;
    else if (id == QLatin1String("4x4"))
        n = 4;
    else if (id == QLatin1String("5x5"))
        n = 5;
    if (n > 0) {
        // n parts take n - 1 cuts each way: 3x3 on a width of 300 cuts at 100 and 200.
        for (int i = 1; i < n; ++i) {
            double x, y;
            if (n == 2) {
                x = (R + L) * 0.5;
                y = (B + T) * 0.5;
            } else if (n == 4) {
                x = L + i * W * 0.25;
                y = T + i * H * 0.25;
            } else {
                x = L + i * W / n;
                y = T + i * H / n;
            }
            segment(lines, QPointF(x, T), QPointF(x, B));
            segment(lines, QPointF(L, y), QPointF(R, y));
        }
        return {diagonal, lines};
    }

    const int ds = id == QLatin1String("ds0") ? 0 : id == QLatin1String("ds1") ? 1 : id == QLatin1String("ds2") ? 2 : -1;
    if (ds < 0)
        return {diagonal, lines};

    const QPointF TL(L, T), TR(R, T), BL(L, B), BR(R, B);
    const Line d1 = lineThrough(TL, BR);
    const Line d2 = lineThrough(BL, TR);
    // The perpendicular from a corner ends on a long side, in landscape H*H/W along it, which
    // never exceeds W. A square counts as landscape.
    const bool portrait = W < H;
    const Line rightEdge = lineThrough(TR, BR);
    const Line leftEdge = lineThrough(TL, BL);
    const Line topEdge = lineThrough(TL, TR);
    const Line bottomEdge = lineThrough(BL, BR);

    // On 300 x 200 the corner BL gives p = (92.3, 61.5) and x = (133.3, 0). ds1 then draws y =
    // 61.5 and x = 92.3; ds2 draws x = 133.3 and, where that meets d1, y = 88.9.
    auto extra = [&](const QPointF& p, const QPointF& x) {
        if (ds == 1) {
            segment(lines, QPointF(L, p.y()), QPointF(R, p.y()));
            segment(lines, QPointF(p.x(), T), QPointF(p.x(), B));
        } else if (ds == 2) {
            if (portrait) {
                segment(lines, QPointF(L, x.y()), QPointF(R, x.y()));
                const QPointF q = intersect(lineThrough(QPointF(L, x.y()), QPointF(R, x.y())), d1);
                segment(lines, QPointF(q.x(), T), QPointF(q.x(), B));
            } else {
                segment(lines, QPointF(x.x(), T), QPointF(x.x(), B));
                const QPointF q = intersect(lineThrough(QPointF(x.x(), T), QPointF(x.x(), B)), d1);
                segment(lines, QPointF(L, q.y()), QPointF(R, q.y()));
            }
        }
    };

    segment(diagonal, TL, BR);
    segment(diagonal, TR, BL);

    const QPointF p1 = foot(BL, d1);
    const QPointF x1 = intersect(lineThrough(BL, p1), portrait ? rightEdge : topEdge);
    segment(diagonal, BL, x1);
    extra(p1, x1);

    const QPointF p2 = foot(TR, d1);
    const QPointF x2 = intersect(lineThrough(TR, p2), portrait ? leftEdge : bottomEdge);
    segment(diagonal, TR, x2);
    extra(p2, x2);

    // No extra() for TL and BR: by symmetry they would repeat the lines already drawn for BL and
    // TR.
    const QPointF p3 = foot(TL, d2);
    const QPointF x3 = intersect(lineThrough(TL, p3), portrait ? rightEdge : bottomEdge);
    segment(diagonal, TL, x3);

    const QPointF p4 = foot(BR, d2);
    const QPointF x4 = intersect(lineThrough(BR, p4), portrait ? leftEdge : topEdge);
    segment(diagonal, BR, x4);

    return {diagonal, lines};
}
