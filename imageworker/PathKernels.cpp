#include "imageworker/PathKernels.h"

#include "imageworker/CubicBlend.h"
#include "imageworker/ImagePointer.h"
#include "imageworker/ImageThreadWorkerReq.h"

#include <QLineF>
#include <QList>
#include <QMap>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// qRound of a value outside int's range is undefined; such values are refused.
bool fitsInt(double v)
{
    return std::isfinite(v) && v > double(std::numeric_limits<int>::min()) + 1.0
           && v < double(std::numeric_limits<int>::max()) - 1.0;
}

// QPainterPath's pointAtPercent and angleAtPercent of a one-cubic path, with its length measured
// once: the same operations in the same order as Qt's own (percent t is parameter
// (length * t - 0) / length), so the points and angles are bit for bit Qt's, where each of Qt's
// calls would measure the curve three times.
struct CubicPercent {
    QPointF p[4];
    qreal length = 0;

    qreal parameter(qreal t) const { return (length * t - 0) / length; }

    QPointF pointAt(qreal t) const
    {
        const qreal u = qBound(qreal(0), parameter(t), qreal(1));
        const qreal m = 1. - u;
        return QPointF(cubicBlend(p[0].x(), p[1].x(), p[2].x(), p[3].x(), u, m),
                       cubicBlend(p[0].y(), p[1].y(), p[2].y(), p[3].y(), u, m));
    }

    qreal angleAt(qreal t) const
    {
        const qreal u = parameter(t);
        return QLineF(0, 0, slope(u, p[0].x(), p[1].x(), p[2].x(), p[3].x()),
                      slope(u, p[0].y(), p[1].y(), p[2].y(), p[3].y()))
            .angle();
    }

    static qreal slope(qreal t, qreal a, qreal b, qreal c, qreal d)
    {
        return 3 * t * t * (d - 3 * c + 3 * b - a) + 6 * t * (c - 2 * b + a) + 3 * (b - a);
    }
};

void bandRange(const QVariantMap& band, int count, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    *end = std::min(count, band.value(QStringLiteral("endN")).toInt());
}

} // namespace

std::optional<ClipperLib::IntPoint> scaledLinePoint(const QPointF& point, double scale)
{
    const double x = point.x() * scale;
    const double y = point.y() * scale;
    if (!fitsInt(x) || !fitsInt(y))
        return std::nullopt;
    return ClipperLib::IntPoint(ClipperLib::cInt(qRound(x)), ClipperLib::cInt(qRound(y)));
}

LinePath subpathToLinePath(const QPainterPath& subpath, double scale, double pathWidth)
{
    LinePath line;
    const double reach = pathWidth * 3.0 / 100.0;
    const double reach2 = reach * reach;
    const int count = subpath.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = subpath.elementAt(i);
        if (e.isMoveTo() || e.isLineTo()) {
            const auto p = scaledLinePoint(QPointF(e), scale);
            if (!p)
                return {};
            line.push_back(*p);
        } else if (e.isCurveTo()) {
            if (i == 0 || i + 2 >= count)
                continue;
            const QPointF start = subpath.elementAt(i - 1);
            QPainterPath path(start);
            CubicPercent cubic{{start, QPointF(e), QPointF(subpath.elementAt(i + 1)), QPointF(subpath.elementAt(i + 2))}};
            path.cubicTo(cubic.p[1], cubic.p[2], cubic.p[3]);
            cubic.length = path.length();
            QPointF lastPoint = start;
            // The angle at the last kept sample, kept instead of measured again at every step.
            qreal a = cubic.angleAt(0);
            for (int j = 1; j <= 100; ++j) {
                const qreal b = cubic.angleAt(j / 100.0);
                const QPointF p = cubic.pointAt(j / 100.0);
                const QPointF d = p - lastPoint;
                if (std::abs(a - b) > 10.0 || j == 100 || d.x() * d.x() + d.y() * d.y() > reach2) {
                    const auto q = scaledLinePoint(p, scale);
                    if (!q)
                        return {};
                    line.push_back(*q);
                    a = b;
                    lastPoint = p;
                }
            }
            i += 2;
        }
    }
    return line;
}

void imageKernelPathToLinePath(ImageThreadWorkerReq* request, const QVariantMap& band)
{
    const auto* source = variantPointer<const QList<QPainterPath>>(band.value(QStringLiteral("src")));
    auto* target = variantPointer<LinePaths>(band.value(QStringLiteral("dst")));
    if (!source || !target || !request)
        return;
    const double scale = band.value(QStringLiteral("scale"), 1.0).toDouble();
    const double pathWidth = band.value(QStringLiteral("pathWidth")).toDouble();
    int start = 0;
    int end = 0;
    bandRange(band, source->size(), &start, &end);
    LinePaths lines;
    for (int i = start; i < end; ++i)
        lines.push_back(subpathToLinePath(source->at(i), scale, pathWidth));
    QMutexLocker locker(&request->mutex);
    target->insert(target->end(), lines.begin(), lines.end());
}

void imageKernelPathToOutline(ImageThreadWorkerReq* request, const QVariantMap& band)
{
    const auto* source = variantPointer<const LinePaths>(band.value(QStringLiteral("src")));
    auto* target = variantPointer<QMap<int, QPainterPath>>(band.value(QStringLiteral("dst")));
    auto* index = variantPointer<QVector<int>>(band.value(QStringLiteral("index")));
    if (!source || !target || !index || !request)
        return;
    int start = 0;
    int end = 0;
    bandRange(band, int(std::min<size_t>(source->size(), size_t(std::numeric_limits<int>::max()))), &start, &end);
    if (start >= end)
        return;
    const double factor = band.value(QStringLiteral("factor"), 1.0).toDouble();
    const double offset = band.value(QStringLiteral("delta")).toDouble() * factor;
    QPainterPath piece;
    // A distance that is not finite or leaves the coordinates' range would make Clipper's arcs
    // unbounded; such a band gives an empty piece.
    if (fitsInt(offset) && std::isfinite(factor) && factor != 0.0) {
        // One offsetter over the whole group: it unites the lines' bands itself, so crossings
        // are resolved once, with the winding of all of them together.
        ClipperLib::ClipperOffset offsetter(2.0, 1.0);
        for (int i = start; i < end; ++i)
            offsetter.AddPath(source->at(size_t(i)), ClipperLib::jtRound, ClipperLib::etOpenRound);
        ClipperLib::Paths solution;
        offsetter.Execute(solution, offset);
        for (const ClipperLib::Path& polygon : solution) {
            if (polygon.empty())
                continue;
            piece.moveTo(double(polygon.front().X) / factor, double(polygon.front().Y) / factor);
            for (size_t k = 1; k < polygon.size(); ++k)
                piece.lineTo(double(polygon[k].X) / factor, double(polygon[k].Y) / factor);
        }
    }
    QMutexLocker locker(&request->mutex);
    index->append(start);
    target->insert(start, piece);
}
