/*
 * Draws the brush cursor of the mask editor around its own origin, so its owner moves it with
 * setPos. The setters store a value and ask for a repaint only when it changed. Radius and sign
 * also go through updateIndicators, which places and shows the marks at the top right corner of
 * the bounding rectangle. All lengths are view pixels, because the item ignores the view's
 * transformation.
 */
#include "editor/mask/EditorMaskCursorItem.h"

#include "editor/mask/EditorCursorIndicator.h"
#include "imageworker/BrushMask.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

EditorMaskCursorItem::EditorMaskCursorItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_plusIndicator(new EditorCursorIndicator(QStringLiteral("editor_brush_cursor_plus.png"), this))
    , m_minusIndicator(new EditorCursorIndicator(QStringLiteral("editor_brush_cursor_minus.png"), this))
{
    // Sizes are view pixels at every zoom.
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    m_plusIndicator->hide();
    m_minusIndicator->hide();
    updateIndicators();
}

void EditorMaskCursorItem::setRadius(int radius)
{
    if (radius == m_radius)
        return;
    // Must come before m_radius changes, because boundingRect depends on it and the scene has to
    // drop the old area first.
    prepareGeometryChange();
    m_radius = radius;
    updateIndicators();
}

void EditorMaskCursorItem::setHardness(int hardness)
{
    if (hardness != m_hardness) {
        m_hardness = hardness;
        update();
    }
}

void EditorMaskCursorItem::setShape(const QString& shape)
{
    if (shape != m_shape) {
        m_shape = shape;
        update();
    }
}

void EditorMaskCursorItem::setAngle(int angle)
{
    if (angle != m_angle) {
        m_angle = angle;
        update();
    }
}

void EditorMaskCursorItem::setEmphasis(bool emphasis)
{
    if (emphasis != m_emphasis) {
        m_emphasis = emphasis;
        update();
    }
}

void EditorMaskCursorItem::setSign(int sign)
{
    if (sign != m_sign) {
        m_sign = sign;
        updateIndicators();
    }
}

QRectF EditorMaskCursorItem::boundingRect() const
{
    // Tiny brushes are treated as radius 5 so the cursor stays visible. The extra pixel on each
    // side holds half the pen, at most 0.75: radius 2 gives a square from -6 to 6.
    const int r = std::max(m_radius, 5);
    return QRectF(-r - 1, -r - 1, 2 * r + 2, 2 * r + 2);
}

void EditorMaskCursorItem::updateIndicators()
{
    // The corner moves with the radius, so setRadius calls this after storing the new value.
    const QPointF corner = boundingRect().topRight();
    m_plusIndicator->setPos(corner);
    m_minusIndicator->setPos(corner);
    m_plusIndicator->hide();
    m_minusIndicator->setVisible(m_sign < 0);
}

void EditorMaskCursorItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!m_shape.isEmpty() && m_shape != QLatin1String("000")) {
        drawBrushShapeOutline(painter, m_shape, float(m_radius), float(m_angle), m_emphasis, 1.0);
        // The inner outline marks the hardness. At 100 it would lie on the outer one and is left
        // out; radius 40 with hardness 50 gives 20.
        if (m_hardness < 100)
            drawBrushShapeOutline(painter, m_shape, float(m_hardness * m_radius / 100), float(m_angle), m_emphasis,
                                  1.0);
    } else {
        const int r = std::max(m_radius, 5);
        drawRing(painter, r, true);
        if (m_hardness < 100)
            drawRing(painter, r * m_hardness / 100, false);
    }
    painter->restore();
}

// Black, then white dashes over it: the ring shows on light and dark pictures alike.
void EditorMaskCursorItem::drawRing(QPainter* painter, int radius, bool crossHairs) const
{
    const double width = m_emphasis ? 1.5 : 1.0;
    for (int pass = 0; pass < 2; ++pass) {
        QPen pen(pass == 0 ? Qt::black : Qt::white, width);
        pen.setCapStyle(Qt::FlatCap);
        // Dash lengths count in pen widths, so the emphasised pen of 1.5 gives dashes of 3 pixels.
        // The flat cap keeps them from growing into the gaps.
        if (pass == 1)
            pen.setDashPattern({2, 2});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRect(-radius, -radius, 2 * radius, 2 * radius));
        if (crossHairs) {
            // Each arm starts at the centre, so the dashes run alike in all four directions.
            const int h = radius / 2;
            painter->drawLine(0, 0, 0, -h);
            painter->drawLine(0, 0, 0, h);
            painter->drawLine(0, 0, -h, 0);
            painter->drawLine(0, 0, h, 0);
        }
    }
}
