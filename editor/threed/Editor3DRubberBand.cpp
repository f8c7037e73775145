/*
 * Tracks one mouse drag in item coordinates and paints it as a line. A press sets both end points,
 * moves shift the second one, and the release emits commit() with both still in place, so
 * listeners can fetch the vector through dragState(). Hover and the timer only decide whether a
 * pressed drag is painted.
 */
#include "editor/threed/Editor3DRubberBand.h"

#include "common/graphics/GraphicsView.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPen>

Editor3DRubberBand::Editor3DRubberBand(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    m_timer.setInterval(2000);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Editor3DRubberBand::onTimeout);
}

Editor3DRubberBand::~Editor3DRubberBand() = default;

QRectF Editor3DRubberBand::boundingRect() const
{
    // Generous on purpose: a drag may run far past the image while the button is held.
    const QRectF scaled(4 * m_rect.left(), 4 * m_rect.top(), 8 * m_rect.width(), 8 * m_rect.height());
    // The union makes the area at least 27200 units square around the origin, even for an empty
    // rectangle.
    return scaled.adjusted(-700, -700, 700, 700).united(QRectF(-13600, -13600, 27200, 27200));
}

void Editor3DRubberBand::setRect(const QRectF& rect)
{
    // Must come before m_rect changes, since boundingRect() is computed from it and the scene has
    // to learn of the change first.
    prepareGeometryChange();
    setPos(0, 0);
    m_rect = rect;
    setRotation(0);
}

void Editor3DRubberBand::setHover(bool hover)
{
    m_hover = hover;
    update();
}

double Editor3DRubberBand::zoom() const
{
    if (auto* view = qobject_cast<GraphicsView*>(m_view.data()))
        return view->zoom() > 0 ? view->zoom() : 1.0;
    return 1.0;
}

void Editor3DRubberBand::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // A running timer stands in for hover, but neither shows a line unless the button is down.
    if (!m_pressed || (!m_hover && !m_timer.isActive()))
        return;
    painter->save();
    painter->setClipRect(boundingRect());
    const double z = zoom();
    QPen pen(QColor(170, 170, 170));
    // Dividing by the zoom keeps the line one pixel wide on screen: at zoom 0.5 the pen is 2 units
    // wide. Dash lengths count in pen widths, so they follow.
    pen.setWidthF(1.0 / z);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(m_start, m_end);
    pen.setColor(Qt::white);
    pen.setDashPattern({2.0, 2.0});
    painter->setPen(pen);
    painter->drawLine(m_start, m_end);
    painter->restore();
}

bool Editor3DRubberBand::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_view)
        return false;
    const QPointF p = mapFromScene(event->scenePos());
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        m_pressed = true;
        m_start = p;
        m_end = p;
        setCursorShape(Qt::ClosedHandCursor);
        update();
        return true;
    case QEvent::GraphicsSceneMouseMove:
        // A move without a button is passed on, leaving the end point of the last drag untouched.
        if (event->buttons() == Qt::NoButton) {
            setCursorShape(Qt::OpenHandCursor);
            return false;
        }
        m_end = p;
        update();
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        // The points stay: the commit handlers read the finished drag.
        emit commit();
        // Cleared after the signal, so a directly connected slot still sees isPressed() as true.
        m_pressed = false;
        if (auto* view = qobject_cast<GraphicsView*>(m_view.data()))
            view->stopAutoScroll();
        update();
        setCursorShape(Qt::OpenHandCursor);
        return true;
    default:
        return false;
    }
}

QVariantMap Editor3DRubberBand::dragState() const
{
    // A drag from (10, 20) to (40, 15) gives the direction (30, -5).
    return {{QStringLiteral("size"), m_rect.size()}, {QStringLiteral("direction"), m_end - m_start}};
}

void Editor3DRubberBand::setCursorShape(int shape)
{
    if (!m_view)
        return;
    QWidget* target = m_view->viewport() ? m_view->viewport() : m_view.data();
    if (target->cursor().shape() != Qt::CursorShape(shape))
        target->setCursor(QCursor(Qt::CursorShape(shape)));
}

void Editor3DRubberBand::onTimeout()
{
    // paint() tests the timer itself, so its end needs a repaint to take the line away.
    update();
}
