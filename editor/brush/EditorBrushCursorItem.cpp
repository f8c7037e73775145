/*
 * Draws the brush outline at the pointer and, for source picking, a second ring at the source with
 * a line between them. The item's origin is the pointer position, so the source is drawn at an
 * offset from it. Setters store a value and ask for a repaint, while paint() chooses what to draw
 * from the mode first and the indicator second. Sizes are in scene units, with pen widths divided
 * by the zoom to look the same at any scale.
 */
#include "editor/brush/EditorBrushCursorItem.h"

#include "common/graphics/GraphicsView.h"
#include "editor/mask/EditorCursorIndicator.h"
#include "imageworker/BrushMask.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

bool isRound(const QString& shape)
{
    return shape.isEmpty() || shape == QLatin1String("000");
}

} // namespace

EditorBrushCursorItem::EditorBrushCursorItem(GraphicsView* view, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_view(view)
    , m_minusIndicator(new EditorCursorIndicator(QStringLiteral("editor_brush_cursor_minus.png"), this))
{
    m_minusIndicator->hide();
    updateIndicators();
}

double EditorBrushCursorItem::zoom() const
{
    const double z = m_view ? m_view->zoom() : 1.0;
    return z > 0.0 && std::isfinite(z) ? z : 1.0;
}

void EditorBrushCursorItem::setRadius(int radius)
{
    if (radius == m_radius)
        return;
    // Needed here because the bounds grow with the radius; hardness doesn't affect them, so its
    // setter only repaints.
    prepareGeometryChange();
    m_radius = radius;
    updateIndicators();
    update();
}

void EditorBrushCursorItem::setHardness(int hardness)
{
    if (hardness == m_hardness)
        return;
    m_hardness = hardness;
    update();
}

void EditorBrushCursorItem::setShape(const QString& shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
}

void EditorBrushCursorItem::setAngle(int angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    update();
}

void EditorBrushCursorItem::setEmphasis(bool emphasis)
{
    if (emphasis == m_emphasis)
        return;
    m_emphasis = emphasis;
    update();
}

void EditorBrushCursorItem::setIndicator(int indicator)
{
    if (indicator == m_indicator)
        return;
    m_indicator = indicator;
    updateIndicators();
}

bool EditorBrushCursorItem::setMode(int mode, const QPoint& point)
{
    // Called even if the mode stays the same, since a new point alone moves the source ring and
    // changes the bounds.
    prepareGeometryChange();
    const bool changed = mode != m_mode;
    m_mode = mode;
    if (mode == SourceSet) {
        m_sourcePoint = point;
        m_currentPoint = point;
    } else if (mode == SourceFollowing) {
        m_currentPoint = point;
    }
    updateIndicators();
    update();
    return changed;
}

QRectF EditorBrushCursorItem::boundingRect() const
{
    const int r = m_radius;
    if (m_mode >= SourceSet && m_mode <= Stroking) {
        const QPoint d = sourceOffset();
        // Covers both ring centres before the radius is added. With offset (-40, 30) and radius 10
        // it starts as (-40, 0) sized 40 by 30 and grows by 11 on each side to (-51, -11) sized 62
        // by 52.
        const QRectF spanned(qMin(d.x(), 0), qMin(d.y(), 0), std::abs(d.x()), std::abs(d.y()));
        return spanned.adjusted(-(r + 1), -(r + 1), r + 1, r + 1);
    }
    return QRectF(-r - 1, -r - 1, 2 * r + 2, 2 * r + 2);
}

void EditorBrushCursorItem::updateIndicators()
{
    // The minus sign hangs at the top right corner of the bounds, so this must run again after
    // each change of radius or mode.
    const QRectF b = boundingRect();
    m_minusIndicator->setPos(b.topRight());
    m_minusIndicator->setVisible(m_mode == Normal && m_indicator == 2);
    if (m_mode == Normal)
        update();
}

// A solid black ring with white dashes on top shows up on light and dark pictures alike. Qt counts
// dash lengths in pen widths, so the dashes scale with the pen.
void EditorBrushCursorItem::drawRing(QPainter* painter, const QPoint& centre, int radius, double zoom) const
{
    const QRect box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPen pen(QColor(0, 0, 0), (m_emphasis ? 1.5 : 1.0) / zoom);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(box);
    pen.setColor(QColor(255, 255, 255));
    pen.setDashPattern({2.0, 2.0});
    painter->setPen(pen);
    painter->drawEllipse(box);
}

void EditorBrushCursorItem::drawRingLine(QPainter* painter, const QPoint& from, const QPoint& to, double zoom) const
{
    QPen pen(QColor(0, 0, 0), 1.0 / zoom);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(from, to);
    pen.setColor(QColor(255, 255, 255));
    pen.setDashPattern({2.0, 2.0});
    painter->setPen(pen);
    painter->drawLine(from, to);
}

void EditorBrushCursorItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double z = zoom();
    const int r = m_radius;
    if (m_mode == SourcePending) {
        drawRing(painter, QPoint(0, 0), r, z);
    } else if (m_mode >= SourceSet && m_mode <= Stroking) {
        const QPoint d = sourceOffset();
        drawRing(painter, d, r, z);
        drawRing(painter, QPoint(0, 0), r, z);
        const double length = std::hypot(double(d.x()), double(d.y()));
        // The line is drawn only if the rings don't touch, and it runs from edge to edge: offset
        // (100, 0) with radius 20 gives f = 0.2 and a line from 80 to 20. The test also rules out
        // a zero length before the division.
        if (length > 2.0 * r) {
            const double f = r / length;
            const QPoint from(int(d.x() - d.x() * f), int(d.y() - d.y() * f));
            const QPoint to(int(d.x() * f), int(d.y() * f));
            drawRingLine(painter, from, to, z);
        }
    } else if (m_indicator != 3) {
        if (!isRound(m_shape)) {
            // The outer outline always shows: a hard shaped tip would otherwise have no cursor.
            drawBrushShapeOutline(painter, m_shape, r, m_angle, m_emphasis, z);
            if (m_hardness < 100)
                drawBrushShapeOutline(painter, m_shape, m_hardness * r / 100, m_angle, m_emphasis, z);
        } else {
            // The inner ring marks the hard core: hardness 50 with radius 30 gives 15. At 100 it
            // would coincide with the outer ring and is left out.
            if (m_hardness < 100)
                drawRing(painter, QPoint(0, 0), m_hardness * r / 100, z);
            drawRing(painter, QPoint(0, 0), r, z);
        }
    }
    painter->restore();
}
