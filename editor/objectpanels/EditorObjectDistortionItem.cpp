/*
 * Keeps a rectangle centred on the origin and a quad inside it, and lets the mouse reshape both
 * through eight handles. Painting, hit testing and dragging all take their positions from
 * handlePosition, so they agree. A press picks the handle, moves go through dragTo, which rewrites
 * one corner or calls setSize, and the release emits changed. Size changes go out at once as
 * itemRectChanged, while a corner move sends no signal of its own before the release. Mouse events
 * are ignored until setView was called, and the size stays 1 x 1 until a largest size is set.
 */
#include "editor/objectpanels/EditorObjectDistortionItem.h"

#include "common/graphics/GraphicsView.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

EditorObjectDistortionItem::EditorObjectDistortionItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_cornerHandle(graphicsHandlePixmap(0))
    , m_edgeHandle(graphicsHandlePixmap(1))
{
    updateBounds();
}

EditorObjectDistortionItem::~EditorObjectDistortionItem() = default;

// Item units per screen pixel, which keeps the handles the same size on screen: at zoom 2, 10
// pixels are 5 units. Without a view, or with a zoom of zero or less, it is 1.
double EditorObjectDistortionItem::scaleFactor() const
{
    const double zoom = m_view ? m_view->zoom() : 1.0;
    return zoom > 0.0 ? 1.0 / zoom : 1.0;
}

// The item's transform does the mirroring, so size, corners and drag points stay in unmirrored
// item coordinates. The flags and m_maxRect must be set before setSize, which reads them to clamp
// and to build the rectangle it emits.
void EditorObjectDistortionItem::setRect(const QRectF& rect)
{
    m_flipX = rect.left() > rect.right();
    m_flipY = rect.top() > rect.bottom();
    setTransform(QTransform::fromScale(m_flipX ? -1.0 : 1.0, m_flipY ? -1.0 : 1.0));
    m_maxRect = rect.normalized();
    setSize(m_maxRect.size());
}

void EditorObjectDistortionItem::setSize(const QSizeF& size)
{
    prepareGeometryChange();
    // The lower bound is applied last, so even an empty m_maxRect gives 1 x 1; dragTo divides by
    // these sides.
    m_size = QSizeF(std::max(std::min(m_maxRect.width(), size.width()), 1.0),
                    std::max(std::min(m_maxRect.height(), size.height()), 1.0));
    updateBounds();
    update();
    const double w = m_size.width();
    const double h = m_size.height();
    QRectF r(-w / 2, -h / 2, w, h);
    // Swapped ends give a negative width, which carries the mirroring to the receiver: 200 x 100
    // flipped in x runs from 100 to -100.
    if (m_flipX)
        r = QRectF(QPointF(r.right(), r.top()), QPointF(r.left(), r.bottom()));
    if (m_flipY)
        r = QRectF(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.top()));
    emit itemRectChanged(r);
}

void EditorObjectDistortionItem::setCorners(const QPolygonF& corners)
{
    if (corners.size() < 4)
        return;
    for (int i = 0; i < 4; ++i)
        m_corners[i] = corners.at(i);
    update();
}

QPolygonF EditorObjectDistortionItem::corners() const
{
    QPolygonF polygon;
    for (int i = 0; i < 4; ++i)
        polygon << m_corners[i];
    return polygon;
}

// The bounds include the handles, whose size in item units changes with the zoom. The view must
// already report the new zoom when this is called.
void EditorObjectDistortionItem::zoomChanged()
{
    prepareGeometryChange();
    updateBounds();
}

void EditorObjectDistortionItem::updateBounds()
{
    const double s = scaleFactor();
    const double w = m_size.width();
    const double h = m_size.height();
    // The larger handle sets the margin. The extra unit covers what int() cuts off below: a width
    // of 101 has its left edge at -50.5 but is stored from -50.
    const double m = std::max(handleRadius(m_cornerHandle) * s + 1.0, handleRadius(m_edgeHandle) * s + 1.0);
    m_bounds = QRectF(int(-w / 2), int(-h / 2), int(w), int(h)).adjusted(-m, -m, m, m);
}

QPointF EditorObjectDistortionItem::handlePosition(int index) const
{
    const double w = m_size.width();
    const double h = m_size.height();
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
        // From 0 to 1 coordinates to centred ones: in a 200 x 100 rectangle the corner (0.25, 0)
        // lies at (-50, -50). dragTo does the reverse.
        return QPointF(m_corners[index].x() * w - w / 2, m_corners[index].y() * h - h / 2);
    case 4: return QPointF(-w / 2, 0);
    case 5: return QPointF(0, -h / 2);
    case 6: return QPointF(w / 2, 0);
    case 7: return QPointF(0, h / 2);
    default: return QPointF();
    }
}

// The hit area is a square around each handle. Corners are tested first, so a corner dragged onto
// an edge handle can still be grabbed.
int EditorObjectDistortionItem::handleAt(const QPointF& point) const
{
    const double s = scaleFactor();
    auto within = [&point](const QPointF& c, double tolerance) {
        return std::abs(point.x() - c.x()) < tolerance && std::abs(point.y() - c.y()) < tolerance;
    };
    const double tc = handleRadius(m_cornerHandle) * s;
    for (int i = 0; i < 4; ++i)
        if (within(handlePosition(i), tc))
            return i;
    const double te = handleRadius(m_edgeHandle) * s;
    for (int i = 4; i < 8; ++i)
        if (within(handlePosition(i), te))
            return i;
    return -1;
}

void EditorObjectDistortionItem::setViewCursor(Qt::CursorShape shape)
{
    if (m_view && m_view->viewport()->cursor().shape() != shape)
        m_view->viewport()->setCursor(shape);
}

bool EditorObjectDistortionItem::handleMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_view || !event)
        return false;
    const QPointF p = mapFromScene(event->scenePos());
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        m_pressed = true;
        m_pressPos = p;
        m_pressScenePos = event->scenePos();
        m_pressSize = m_size;
        m_grabOffset = QPointF(0, 0);
        m_activeHandle = handleAt(p);
        if (m_activeHandle < 0)
            return false;
        // Keeps the distance between pointer and handle centre, so the handle does not jump to the
        // pointer on the first move.
        m_grabOffset = handlePosition(m_activeHandle) - p;
        update();
        return true;
    case QEvent::GraphicsSceneMouseMove:
        if (event->buttons() == Qt::NoButton) {
            static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                                      Qt::SizeBDiagCursor, Qt::SizeHorCursor,   Qt::SizeVerCursor,
                                                      Qt::SizeHorCursor,   Qt::SizeVerCursor};
            const int handle = handleAt(p);
            setViewCursor(handle < 0 ? Qt::ArrowCursor : shapes[handle]);
            return false;
        }
        if (!dragTo(p))
            return false;
        update();
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        emit changed();
        m_activeHandle = -1;
        m_grabOffset = QPointF(0, 0);
        m_pressed = false;
        update();
        setViewCursor(Qt::ArrowCursor);
        return true;
    default:
        return false;
    }
}

bool EditorObjectDistortionItem::dragTo(const QPointF& point)
{
    const int k = m_activeHandle;
    if (k < 0)
        return false;
    const double w = m_size.width();
    const double h = m_size.height();
    const QPointF t = point + m_grabOffset;
    if (k < 4) {
        // A corner cannot leave the rectangle, which keeps its stored coordinates between 0 and 1.
        const QPointF tc(std::max(-w / 2, std::min(t.x(), w / 2)), std::max(-h / 2, std::min(t.y(), h / 2)));
        if (tc == handlePosition(k))
            return false;
        QPointF p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = i == k ? tc : handlePosition(i);
        // Strictly convex and clockwise on screen, or the move is refused.
        for (int i = 0; i < 4; ++i) {
            const QPointF a = p[(i + 1) % 4] - p[i];
            const QPointF b = p[(i + 3) % 4] - p[i];
            if ((a.x() == 0 && a.y() == 0) || (b.x() == 0 && b.y() == 0))
                return false;
            // Cross product of the sides to the next and the previous corner. For the full
            // rectangle at the top left, (w, 0) and (0, h) give w * h, which is positive; three
            // corners in line give 0 and a dent a negative value. The negated test also refuses
            // NaN.
            if (!(a.x() * b.y() - a.y() * b.x() > 0))
                return false;
        }
        m_corners[k] = QPointF(tc.x() / w + 0.5, tc.y() / h + 0.5);
        return true;
    }
    const QSizeF before = m_size;
    switch (k) {
    // The rectangle grows about its centre, so a side is twice the handle's distance from it: the
    // right handle at x = 80 gives a width of 160. Past the centre the value turns negative and
    // setSize stops at 1.
    case 4: setSize(QSizeF(-2 * t.x(), h)); break;
    case 5: setSize(QSizeF(w, -2 * t.y())); break;
    case 6: setSize(QSizeF(2 * t.x(), h)); break;
    case 7: setSize(QSizeF(w, 2 * t.y())); break;
    default: return false;
    }
    return m_size != before;
}

void EditorObjectDistortionItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double s = scaleFactor();
    const double w = m_size.width();
    const double h = m_size.height();
    painter->save();
    // A width of s is one pixel on screen at the current zoom; the rectangle's pen of width 0 is
    // cosmetic and needs no scaling.
    QPen quadPen(QColor(170, 170, 170), s);
    quadPen.setCapStyle(Qt::FlatCap);
    QPen rectPen(Qt::blue, 0);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(rectPen);
    painter->drawRect(QRectF(-w / 2, -h / 2, w, h));
    QPainterPath quad;
    quad.moveTo(handlePosition(0));
    for (int i = 1; i < 4; ++i)
        quad.lineTo(handlePosition(i));
    quad.closeSubpath();
    painter->setPen(quadPen);
    painter->drawPath(quad);
    for (int i = 0; i < 4; ++i)
        drawHandlePixmap(m_cornerHandle, painter, handlePosition(i), s);
    for (int i = 4; i < 8; ++i)
        drawHandlePixmap(m_edgeHandle, painter, handlePosition(i), s);
    painter->restore();
}
