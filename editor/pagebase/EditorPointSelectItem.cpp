/*
 * Lets the user place a centre and, in modes 1 and 2, a header point, and translates both to and
 * from fractions of the image rectangle. A press picks the dragged part through hitTest() and
 * keeps it in m_dragPart (0 none, 1 header, 2 centre, 3 both), moves act on that part, and the
 * release clears it and emits changed(). Presses and moves emit it as well only under continuous
 * update. A stored point map waits until setImageRect() supplies the rectangle it is relative to.
 */
#include "editor/pagebase/EditorPointSelectItem.h"

#include "common/graphics/GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

const QString CentreKey = QStringLiteral("centerpos");
const QString HeaderKey = QStringLiteral("headerpos");

// The inner max() keeps the upper bound from falling below the lower one, which std::clamp does
// not allow; a rectangle of negative width then yields its left edge.
QPointF clampedTo(const QPointF& p, const QRectF& rect)
{
    return QPointF(std::clamp(p.x(), rect.left(), std::max(rect.left(), rect.right())),
                   std::clamp(p.y(), rect.top(), std::max(rect.top(), rect.bottom())));
}

// The rectangle scaled by 1.5 about the item's origin: how far a header may leave the image.
QRectF widened(const QRectF& rect)
{
    // Edges from -200 to 200 become -300 to 300. An edge at 0 stays at 0, so the widening is even
    // only for a rectangle centred on the origin.
    return QRectF(QPointF(rect.left() * 1.5, rect.top() * 1.5), QPointF(rect.right() * 1.5, rect.bottom() * 1.5))
        .normalized();
}

// Tests a square of half-width r around the handle, not a circle; a point exactly r away is
// outside.
bool within(const QPointF& p, const QPointF& handle, double r)
{
    return std::abs(p.x() - handle.x()) < r && std::abs(p.y() - handle.y()) < r;
}

} // namespace

EditorPointSelectItem::EditorPointSelectItem(GraphicsView* view, QGraphicsItem* parent, bool quarterDefault)
    : QGraphicsObject(parent)
    , m_view(view)
    , m_quarterDefault(quarterDefault)
{
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(2000);
    connect(m_hideTimer, &QTimer::timeout, this, &EditorPointSelectItem::onTimeout);
    m_centreHandle = graphicsHandlePixmap(4);
    m_headerHandle = graphicsHandlePixmap(0);
    m_middleHandle = graphicsHandlePixmap(6);
}

EditorPointSelectItem::~EditorPointSelectItem() = default;

// Never returns zero or less, because callers divide by it.
double EditorPointSelectItem::viewZoom() const
{
    const double zoom = m_view ? m_view->zoom() : 1.0;
    return zoom > 0.0 ? zoom : 1.0;
}

void EditorPointSelectItem::setViewCursor(Qt::CursorShape shape)
{
    if (m_view && m_view->viewport()->cursor().shape() != shape)
        m_view->viewport()->setCursor(shape);
}

void EditorPointSelectItem::setImageRect(const QRectF& rect)
{
    // Has to precede the assignment: boundingRect() returns m_imageRect, and the scene must be
    // told before that changes.
    prepareGeometryChange();
    m_imageRect = rect;
    m_centre = QPointF(0, 0);
    const double width = rect.width();
    const double height = rect.height();
    if (m_quarterDefault) {
        // A 400x200 image puts the header at (-100, -50), halfway from the middle to the top left
        // corner.
        m_header = QPointF(std::trunc(-width / 4), std::trunc(-height / 4));
    } else {
        // Places the header up and to the left at 45 degrees, 7/16 of the height from the centre.
        // For height 160, h is 10 - 80 = -70, and both coordinates become -49.497, cut to -49.
        const double h = height / 16 - height / 2;
        const double angle = qDegreesToRadians(-45.0);
        m_header = QPointF(std::trunc(-std::sin(angle) * h), std::trunc(std::cos(angle) * h));
    }
    setPos(0, 0);
    setRotation(0);
    // Runs after the defaults, so that a point missing from the stored map keeps its default
    // place.
    applyPointMap();
    update();
}

void EditorPointSelectItem::setPointMode(int mode)
{
    if (mode == m_pointMode)
        return;
    m_pointMode = mode;
    update();
}

// Only stores the map. An empty map discards one that is still waiting.
void EditorPointSelectItem::setPointMap(const QVariantMap& map)
{
    m_storedPointMap = map;
}

// Turns fractions into item coordinates: in a 400x200 rectangle starting at (-200, -100), a centre
// of (0.75, 0.5) lands on (100, 0).
void EditorPointSelectItem::applyPointMap()
{
    if (m_storedPointMap.isEmpty())
        return;
    const QRectF& r = m_imageRect;
    if (m_storedPointMap.contains(CentreKey)) {
        const QPointF c = m_storedPointMap.value(CentreKey).toPointF();
        m_centre = QPointF(r.left() + r.width() * c.x(), r.top() + r.height() * c.y());
    }
    // The mode must be set by now: in mode 0 a stored header is skipped, and the clear below drops
    // it.
    if ((m_pointMode == 1 || m_pointMode == 2) && m_storedPointMap.contains(HeaderKey)) {
        const QPointF h = m_storedPointMap.value(HeaderKey).toPointF();
        m_header = QPointF(r.left() + r.width() * h.x(), r.top() + r.height() * h.y());
    }
    // Used once; a later setImageRect() with no new map goes back to the defaults.
    m_storedPointMap.clear();
    update();
}

// The inverse of applyPointMap(). Fractions may fall outside 0 to 1 for a header beyond the image:
// at x 300 in a rectangle from -200 to 200 it is reported as 1.25.
QVariantMap EditorPointSelectItem::pointMap() const
{
    const QRectF& r = m_imageRect;
    // An empty rectangle has no relative places; report its middle rather than divide by zero.
    auto relative = [&r](const QPointF& p) {
        return QPointF(r.width() != 0.0 ? (p.x() - r.left()) / r.width() : 0.5,
                       r.height() != 0.0 ? (p.y() - r.top()) / r.height() : 0.5);
    };
    QVariantMap map;
    map.insert(CentreKey, relative(m_centre));
    if (m_pointMode == 1 || m_pointMode == 2)
        map.insert(HeaderKey, relative(m_header));
    return map;
}

// Leaves the header, the mode and a waiting point map alone, and does not emit changed().
void EditorPointSelectItem::reset()
{
    m_dragPart = 0;
    setViewCursor(Qt::ArrowCursor);
    m_centre = QPointF(0, 0);
    setPos(0, 0);
    setRotation(0);
    update();
}

void EditorPointSelectItem::showHandles()
{
    update();
    m_hideTimer->start();
    // From the first call on, handles show only while hovered or while the timer runs; before it,
    // they are permanently visible.
    m_handlesAlwaysShown = false;
}

bool EditorPointSelectItem::handlesVisible() const
{
    return m_handlesAlwaysShown || m_hover || m_hideTimer->isActive();
}

void EditorPointSelectItem::onTimeout()
{
    // The single-shot timer is no longer active at this point, so this repaint drops the handles
    // unless the view is hovered.
    update();
}

void EditorPointSelectItem::onHoverEnter()
{
    m_hover = true;
    update();
}

void EditorPointSelectItem::onHoverLeave()
{
    // A drag that leaves the view keeps its hover state, so the handles stay visible while the
    // button is down.
    if (m_pressed)
        return;
    m_hover = false;
    update();
}

void EditorPointSelectItem::setViewHover(EditorPointSelectItem* item, bool on)
{
    if (!item)
        return;
    if (on)
        item->onHoverEnter();
    else
        item->onHoverLeave();
}

void EditorPointSelectItem::takePageSceneMouseEvent(EditorPointSelectItem* item, QGraphicsSceneMouseEvent* event)
{
    const bool handled = item && item->handleSceneMouseEvent(event);
    if (handled || event->type() == QEvent::GraphicsSceneMousePress)
        event->accept();
}

// Returns the code used by m_dragPart. Where handles overlap, the header wins over the middle and
// the middle over the centre. Dividing by the zoom keeps the target constant on screen: a radius
// of 6 at zoom 0.5 covers 12 item units.
int EditorPointSelectItem::hitTest(const QPointF& p) const
{
    const double zoom = viewZoom();
    if ((m_pointMode == 1 || m_pointMode == 2) && within(p, m_header, handleRadius(m_headerHandle) / zoom))
        return 1;
    if (m_pointMode == 2) {
        const QPointF middle = m_header + (m_centre - m_header) * 0.5;
        if (within(p, middle, handleRadius(m_middleHandle) / zoom))
            return 3;
    }
    if (within(p, m_centre, handleRadius(m_centreHandle) / zoom))
        return 2;
    return 0;
}

// Returns true if the event was used. A move without a button returns false even though it may
// change the cursor.
bool EditorPointSelectItem::handleSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event || !isVisible())
        return false;
    const QPointF p = mapFromScene(event->scenePos());
    const bool twoPoints = m_pointMode == 1 || m_pointMode == 2;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        m_pressed = true;
        m_pressPos = p;
        // The starting places are kept because moving both points works from the press, not from
        // the previous move.
        m_pressCentre = m_centre;
        m_pressHeader = m_header;
        m_dragPart = hitTest(p);
        if (m_dragPart != 0) {
            setViewCursor(Qt::ClosedHandCursor);
        } else {
            // A press away from the handles still starts a drag: with one point the centre jumps
            // there; with two, the left button brings the header and the right one grabs both. The
            // comparisons are exact, so two buttons held together match neither and nothing is
            // dragged.
            if (!twoPoints) {
                m_centre = p;
                m_dragPart = 2;
            } else if (event->buttons() == Qt::LeftButton) {
                m_header = p;
                m_dragPart = 1;
            } else if (event->buttons() == Qt::RightButton) {
                m_dragPart = 3;
            }
            if (m_continuousUpdate)
                emit changed();
        }
        update();
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() == Qt::NoButton) {
            setViewCursor(hitTest(p) != 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
            return false;
        }
        // The button went down without this item seeing it, so the drag is not its own and the
        // view may scroll instead.
        if (!m_pressed) {
            if (m_view)
                m_view->autoScrollIfNeeded(event->scenePos());
            return false;
        }
        switch (m_dragPart) {
        case 1:
            // In mode 2 the header may go beyond the image, up to the widened rectangle; in mode 1
            // it stops at the edge.
            m_header = m_pointMode == 2 ? clampedTo(p, widened(m_imageRect)) : clampedTo(p, m_imageRect);
            break;
        case 2:
            m_centre = clampedTo(p, m_imageRect);
            break;
        case 3: {
            // Measured from the press, so clamping adds up no error and moving back restores the
            // original places.
            const QPointF d = p - m_pressPos;
            const QPointF centre = m_pressCentre + d;
            m_header = clampedTo(m_pressHeader + d, widened(m_imageRect));
            // Say the centre started at x 150, the header at 50, and the image ends at 200. A move
            // by 80 asks for 230 and stops at 200; the header then goes to 200 - 100 = 100 instead
            // of 130.
            m_centre = clampedTo(centre, m_imageRect);
            // The centre stopped at the edge: the header keeps its offset from it.
            if (m_centre != centre)
                m_header = m_centre + (m_pressHeader - m_pressCentre);
            break;
        }
        default:
            update();
            return true;
        }
        if (m_continuousUpdate)
            emit changed();
        update();
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        // Read before the part is cleared. A click on a handle without movement counts as well, so
        // it also emits changed().
        const bool dragged = m_dragPart != 0;
        m_dragPart = 0;
        m_pressed = false;
        m_pressPos = m_pressCentre = m_pressHeader = QPointF();
        if (m_view)
            m_view->stopAutoScroll();
        update();
        setViewCursor(Qt::ArrowCursor);
        if (dragged)
            emit changed();
        return true;
    }
    default:
        return false;
    }
}

void EditorPointSelectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!handlesVisible())
        return;
    // One screen pixel in item units, used for both the pen and the handle pixmaps, so zooming
    // does not thicken them.
    const double w = 1.0 / viewZoom();
    painter->save();
    // Parts of the header line and handle beyond the image are cut off, in keeping with
    // boundingRect().
    painter->setClipRect(m_imageRect);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const bool twoPoints = m_pointMode == 1 || m_pointMode == 2;
    // Two passes with the same dashes, 2 on and 2 off. The white pass is shifted by 2, so it fills
    // the gaps of the black one and the lines show on light and dark photos.
    for (int i = 0; i < 2; ++i) {
        QPen pen(i == 0 ? Qt::black : Qt::white, w, Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({2, 2});
        pen.setDashOffset(i == 0 ? 0 : 2);
        painter->setPen(pen);
        painter->drawLine(QPointF(m_imageRect.left(), m_centre.y()), QPointF(m_imageRect.right(), m_centre.y()));
        painter->drawLine(QPointF(m_centre.x(), m_imageRect.top()), QPointF(m_centre.x(), m_imageRect.bottom()));
        if (twoPoints)
            painter->drawLine(m_centre, m_header);
    }
    drawHandlePixmap(m_centreHandle, painter, m_centre, w);
    if (twoPoints)
        drawHandlePixmap(m_headerHandle, painter, m_header, w);
    // The same midpoint as in hitTest(); the two must agree, or the handle could not be grabbed
    // where it is drawn.
    if (m_pointMode == 2)
        drawHandlePixmap(m_middleHandle, painter, m_header + (m_centre - m_header) * 0.5, w);
    painter->restore();
}
