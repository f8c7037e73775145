/*
 * Turns a stored quad into a QTransform and bends painter paths through a warp from a catalogue.
 * hasPerspective and hasWarp take the enabled flag into account, while perspectiveTransform and
 * warpPath ignore it, so callers have to ask first. The warp's amount and option are kept beside
 * the filter pointer and handed to it for each mapped point. save and load carry the whole state
 * through a QVariantMap.
 */
#include "editor/objects/EditorObjectDistortion.h"

#include "editor/objects/TextWarpFilter.h"
#include "editor/objects/CubicSegment.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The corner order must match the source corners in perspectiveTransform, or an untouched quad
// would no longer give the identity.
const QPointF kUnitSquare[4] = {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};

// NaN is caught first because comparisons with it are false, which would leave the result to the
// argument order of min and max. 1.3 becomes 1, minus infinity 0.
double clampUnit(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::max(0.0, std::min(v, 1.0));
}

QPointF clampPoint(const QPointF& p)
{
    return QPointF(clampUnit(p.x()), clampUnit(p.y()));
}

} // namespace

// A default QPointF is (0, 0), so unset corners would make a collapsed quad.
EditorObjectDistortion::EditorObjectDistortion()
{
    for (int i = 0; i < 4; ++i)
        m_quad[i] = kUnitSquare[i];
}

void EditorObjectDistortion::setEnabled(bool enabled)
{
    if (enabled != m_enabled)
        m_enabled = enabled;
}

// QPointF compares with a tolerance, so a corner off by a rounding error still counts as in place.
bool EditorObjectDistortion::hasPerspective() const
{
    if (!m_enabled)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!(m_quad[i] == kUnitSquare[i]))
            return true;
    }
    return false;
}

bool EditorObjectDistortion::hasWarp() const
{
    return m_enabled && m_warp;
}

QPolygonF EditorObjectDistortion::quad() const
{
    QPolygonF polygon;
    for (int i = 0; i < 4; ++i)
        polygon << m_quad[i];
    return polygon;
}

void EditorObjectDistortion::setQuad(const QPolygonF& quad)
{
    if (quad.size() < 4)
        return;
    for (int i = 0; i < 4; ++i)
        m_quad[i] = clampPoint(quad.at(i));
}

// Corners are scaled by the size, then moved by topLeft: in a 200 x 100 rectangle at (10, 20),
// corner (0.25, 0) goes to (60, 20).
QTransform EditorObjectDistortion::perspectiveTransform(const QRectF& rect) const
{
    QPolygonF source;
    source << rect.topLeft() << rect.topRight() << rect.bottomRight() << rect.bottomLeft();
    QPolygonF target;
    for (int i = 0; i < 4; ++i)
        target << QPointF(m_quad[i].x() * rect.width(), m_quad[i].y() * rect.height()) + rect.topLeft();
    QTransform transform;
    if (!QTransform::quadToQuad(source, target, transform))
        return QTransform();
    return transform;
}

QString EditorObjectDistortion::warpName() const
{
    return m_warp ? m_warp->name() : QString();
}

void EditorObjectDistortion::setWarpByName(const QString& name)
{
    m_warp = TextWarpFilter::find(TextWarpFilter::catalogue(), name);
    m_amount = m_warp ? m_warp->defaultAmount() : 50;
    m_option = m_warp ? m_warp->defaultOption() : 50;
}

// Corners are written even while disabled, so switching off loses nothing. Amount, option and
// orientation go out only with a warp; without one, load sets them to 50, 50 and 1.
QVariantMap EditorObjectDistortion::save() const
{
    QVariantMap map;
    map.insert(QStringLiteral("enabled"), m_enabled);
    QVariantList corners;
    for (int i = 0; i < 4; ++i)
        corners << m_quad[i];
    map.insert(QStringLiteral("perspective"), corners);
    if (m_warp) {
        QVariantMap warp;
        warp.insert(QStringLiteral("id"), m_warp->name());
        warp.insert(QStringLiteral("amount"), m_amount);
        warp.insert(QStringLiteral("option"), m_option);
        warp.insert(QStringLiteral("orientation"),
                    m_orientation == 2 ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
        map.insert(QStringLiteral("warp"), warp);
    }
    return map;
}

void EditorObjectDistortion::load(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    m_enabled = map.value(QStringLiteral("enabled")).toBool();
    const QVariantList corners = map.value(QStringLiteral("perspective")).toList();
    if (corners.size() >= 4) {
        for (int i = 0; i < 4; ++i)
            m_quad[i] = clampPoint(corners.at(i).toPointF());
    }
    // Reset before the map's warp is read, so a value without one drops the warp held until now.
    m_warp = nullptr;
    m_amount = 50;
    m_option = 50;
    m_orientation = 1;
    const QVariantMap warp = map.value(QStringLiteral("warp")).toMap();
    if (!warp.isEmpty()) {
        m_warp = TextWarpFilter::find(TextWarpFilter::catalogue(), warp.value(QStringLiteral("id")).toString());
        m_amount = warp.value(QStringLiteral("amount")).toInt();
        m_option = warp.value(QStringLiteral("option")).toInt();
        m_orientation = warp.value(QStringLiteral("orientation")).toString() == QLatin1String("vertical") ? 2 : 1;
    }
}

// Segments are cut first and mapped afterwards, since mapping only the few points of a long
// segment would miss the bend between them. Lines come out as cubics too.
QPainterPath EditorObjectDistortion::warpPath(const QPainterPath& path, const QRectF& rect, int unitSize) const
{
    const double left = rect.left();
    const double top = rect.top();
    const double w = rect.width();
    const double h = rect.height();
    // Without an area there is nothing to normalise against.
    if (!m_warp || !(w != 0.0 && h != 0.0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(left)
        || !std::isfinite(top))
        return path;
    // At least 1, which keeps both steps above 0; lineStep is a divisor below.
    const double unit = std::max(unitSize, 1);
    const bool transposed = m_orientation == 2;
    // Normalises to the rectangle, warps and scales back: in a 200 x 100 rectangle at (10, 0), the
    // point (60, 50) is warped as (0.25, 0.5).
    auto map = [&](const QPointF& p) {
        const double nx = (p.x() - left) / w;
        const double ny = (p.y() - top) / h;
        // The vertical case is the horizontal warp with the axes swapped on the way in and swapped
        // back on the way out.
        if (transposed) {
            const QPointF t = m_warp->warp(ny, nx, m_amount, m_option);
            return QPointF(t.y() * w + left, t.x() * h + top);
        }
        const QPointF t = m_warp->warp(nx, ny, m_amount, m_option);
        return QPointF(t.x() * w + left, t.y() * h + top);
    };

    QPainterPath out;
    out.setFillRule(path.fillRule());
    QPointF previous(0, 0);
    const double lineStep = unit * 3.0 / 100.0;
    const double curveStep = unit * 5.0 / 100.0;
    std::vector<CubicSegment> pieces;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF point(e.x, e.y);
        if (e.isMoveTo()) {
            out.moveTo(map(point));
            previous = point;
        } else if (e.isLineTo()) {
            const double length = std::hypot(point.x() - previous.x(), point.y() - previous.y());
            // Compared in double first: an endless length must not reach the int.
            const int n = length > lineStep ? int(std::min(std::ceil(length / lineStep), 33.0)) : 1;
            // With unitSize 100 lineStep is 3: a line of 10 gets 4 pieces, one of 500 would need
            // 167 and gets 33. Each b is measured from previous, not from a, so rounding does not
            // add up. Control points at the thirds make the unmapped cubic trace the straight
            // piece.
            QPointF a = previous;
            for (int k = 1; k <= n; ++k) {
                const QPointF b = previous + (point - previous) * (double(k) / n);
                out.cubicTo(map(a + (b - a) / 3.0), map(a + (b - a) * (2.0 / 3.0)), map(b));
                a = b;
            }
            previous = point;
        } else if (e.isCurveTo()) {
            if (i + 2 >= count)
                break;
            // Qt stores a cubic as three elements: first control point, second control point, end
            // point. The loop therefore skips two more at the end of this branch.
            const QPainterPath::Element d1 = path.elementAt(i + 1);
            const QPainterPath::Element d2 = path.elementAt(i + 2);
            const CubicSegment curve(previous, point, QPointF(d1.x, d1.y), QPointF(d2.x, d2.y));
            // A huge curve is cut into a bounded number of pieces, never one per step.
            double chord = 0.0;
            QPointF last = curve.pointAt(0);
            for (int k = 1; k <= 4; ++k) {
                const QPointF p = curve.pointAt(k / 4.0);
                chord += std::hypot(p.x() - last.x(), p.y() - last.y());
                last = p;
            }
            // With a curveStep of 5 the length takes over above 5120: a curve of about 10240 is
            // cut at a step of 10.
            const double step = std::isfinite(chord) ? std::max(curveStep, chord / 1024.0) : curveStep;
            pieces.clear();
            curve.subdivide(step, pieces);
            for (const CubicSegment& piece : pieces)
                out.cubicTo(map(piece.points[1]), map(piece.points[2]), map(piece.points[3]));
            previous = QPointF(d2.x, d2.y);
            i += 2;
        }
        // Curve data met on its own is skipped.
    }
    return out;
}

// QTransform applies the call made last first, so the path moves to the origin before it is
// scaled. With bounds (10, 20, 50, 25) and a 200 x 100 rect, (35, 30) becomes (25, 10) and then
// (100, 40).
QPainterPath EditorObjectDistortion::fitPath(const QPainterPath& path, const QRectF& bounds, const QRectF& rect)
{
    const double bw = bounds.width();
    const double bh = bounds.height();
    if (bw == 0.0 || bh == 0.0 || !std::isfinite(bw) || !std::isfinite(bh) || !std::isfinite(bounds.left())
        || !std::isfinite(bounds.top()))
        return path;
    QTransform transform;
    transform.scale(rect.width() / bw, rect.height() / bh);
    transform.translate(-bounds.left(), -bounds.top());
    return transform.map(path);
}
