/*
 * Holds an object's distortion as four corner points in unit coordinates and a named warp, both
 * under one on/off switch. Corners run top-left, top-right, bottom-right, bottom-left throughout,
 * and corners set or loaded pass through clampPoint before they are stored. perspectiveTransform
 * scales them to a given rect, while save and load carry the state through a QVariantMap.
 */
#include "editor/decor/EditorObjectDistortion.h"

#include <QVariantList>

#include <cmath>

namespace {

const QPointF kUnitSquare[4] = {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};

// NaN becomes 0 and infinities go to the nearer end: -0.2 gives 0, 1.7 gives 1.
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

bool EditorObjectDistortion::hasPerspective() const
{
    if (!m_enabled)
        return false;
    for (int i = 0; i < 4; ++i) {
        // QPointF compares approximately, so a corner off by rounding noise still counts as
        // unmoved.
        if (!(m_quad[i] == kUnitSquare[i]))
            return true;
    }
    return false;
}

bool EditorObjectDistortion::hasWarp() const
{
    return m_enabled && !m_warpName.isEmpty();
}

QPolygonF EditorObjectDistortion::quad() const
{
    QPolygonF polygon;
    for (int i = 0; i < 4; ++i)
        polygon << m_quad[i];
    return polygon;
}

// Fewer than four points leave the old quad untouched; points past the fourth are ignored, so a
// closed polygon of five works too.
void EditorObjectDistortion::setQuad(const QPolygonF& quad)
{
    if (quad.size() < 4)
        return;
    for (int i = 0; i < 4; ++i)
        m_quad[i] = clampPoint(quad.at(i));
}

QTransform EditorObjectDistortion::perspectiveTransform(const QRectF& rect) const
{
    QPolygonF source;
    source << rect.topLeft() << rect.topRight() << rect.bottomRight() << rect.bottomLeft();
    QPolygonF target;
    // Unit corners become points in the rect: with a rect at (10, 20) sized 200 x 100, corner
    // (0.5, 0) lands on (110, 20). m_enabled is not looked at here.
    for (int i = 0; i < 4; ++i)
        target << QPointF(m_quad[i].x() * rect.width(), m_quad[i].y() * rect.height()) + rect.topLeft();
    QTransform transform;
    // quadToQuad fails when no mapping exists, for instance for collapsed corners; the identity
    // then leaves the drawing undistorted.
    if (!QTransform::quadToQuad(source, target, transform))
        return QTransform();
    return transform;
}

void EditorObjectDistortion::setWarpByName(const QString& name)
{
    m_warpName = name;
    m_amount = 50;
    m_option = 50;
}

QVariantMap EditorObjectDistortion::save() const
{
    QVariantMap map;
    map.insert(QStringLiteral("enabled"), m_enabled);
    // Corners are written even while the distortion is off, so switching it on after a reload
    // brings them back.
    QVariantList corners;
    for (int i = 0; i < 4; ++i)
        corners << m_quad[i];
    map.insert(QStringLiteral("perspective"), corners);
    if (!m_warpName.isEmpty()) {
        QVariantMap warp;
        warp.insert(QStringLiteral("id"), m_warpName);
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
    // A missing or short list keeps the present corners, whereas the warp fields below are reset
    // on each load.
    if (corners.size() >= 4) {
        for (int i = 0; i < 4; ++i)
            m_quad[i] = clampPoint(corners.at(i).toPointF());
    }
    m_warpName.clear();
    m_amount = 50;
    m_option = 50;
    m_orientation = 1;
    const QVariantMap warp = map.value(QStringLiteral("warp")).toMap();
    if (!warp.isEmpty()) {
        m_warpName = warp.value(QStringLiteral("id")).toString();
        m_amount = warp.value(QStringLiteral("amount")).toInt();
        m_option = warp.value(QStringLiteral("option")).toInt();
        m_orientation = warp.value(QStringLiteral("orientation")).toString() == QLatin1String("vertical") ? 2 : 1;
    }
}

QPainterPath EditorObjectDistortion::warpPath(const QPainterPath& path, const QRectF& rect, int unitSize) const
{
    Q_UNUSED(rect)
    Q_UNUSED(unitSize)
    return path;
}

QPainterPath EditorObjectDistortion::fitPath(const QPainterPath& path, const QRectF& bounds, const QRectF& rect)
{
    if (bounds.width() == 0.0 || bounds.height() == 0.0)
        return path;
    // QTransform applies the last call first: points move to the origin, then scale. With bounds
    // (10, 20, 50, 40) and a 100 x 80 rect, (35, 40) becomes (50, 40). Only the size of rect is
    // used.
    QTransform transform;
    transform.scale(rect.width() / bounds.width(), rect.height() / bounds.height());
    transform.translate(-bounds.left(), -bounds.top());
    return transform.map(path);
}
