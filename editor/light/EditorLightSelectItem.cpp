/*
 * Keeps the four points of a light beam, lets the mouse drag them and paints them over the image.
 * Stored fractions wait in m_pendingPoints until setImageRect turns them into item coordinates,
 * and pointParameters converts the points back. A press picks a drag mode through hitTest and
 * remembers the starting points, moves recompute the geometry from those, and the release ends the
 * drag; changed() tells the owner to read the points again. Painting depends on handlesVisible,
 * which combines the hover flag, a short timer and the initial shown state.
 */
#include "editor/light/EditorLightSelectItem.h"

#include "common/graphics/GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QPointF clampedTo(const QPointF& p, const QRectF& rect)
{
    // std::clamp needs its low bound not above the high one, so a rectangle of negative width, say
    // left 10 and right 4, collapses to its left edge here.
    return QPointF(std::clamp(p.x(), rect.left(), std::max(rect.left(), rect.right())),
                   std::clamp(p.y(), rect.top(), std::max(rect.top(), rect.bottom())));
}

// The rectangle's bounds times 1.5: how far the header may leave the image (the rectangle is
// centred on the origin, so a quarter of the image beyond each edge).
QRectF widened(const QRectF& rect)
{
    return QRectF(QPointF(rect.left() * 1.5, rect.top() * 1.5), QPointF(rect.right() * 1.5, rect.bottom() * 1.5))
        .normalized();
}

bool within(const QPointF& p, const QPointF& handle, double r)
{
    // A square test with the border excluded, so a radius of 0 never matches.
    return std::abs(p.x() - handle.x()) < r && std::abs(p.y() - handle.y()) < r;
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// Stored fractions are outside input: NaN reads as 0 and far-away values stay finite.
double storedFraction(double v)
{
    return std::isfinite(v) ? std::clamp(v, -1000.0, 1000.0) : 0.0;
}

} // namespace

EditorLightSelectItem::EditorLightSelectItem(GraphicsView* view, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_view(view)
{
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(2000);
    // Nothing has to be switched off at the timeout: the timer's own active state is what
    // handlesVisible reads, and a repaint is enough.
    connect(m_showTimer, &QTimer::timeout, this, &EditorLightSelectItem::onTimeout);
    m_bigHandle = graphicsHandlePixmap(4);
    m_smallHandle = graphicsHandlePixmap(0);
    m_moveHandle = graphicsHandlePixmap(6);
}

EditorLightSelectItem::~EditorLightSelectItem() = default;

double EditorLightSelectItem::viewZoom() const
{
    const double zoom = m_view ? m_view->zoom() : 1.0;
    // Callers divide by this value, so a missing view or a zoom of zero or less counts as 1.
    return zoom > 0.0 ? zoom : 1.0;
}

void EditorLightSelectItem::setViewCursor(Qt::CursorShape shape)
{
    // Mouse moves come here constantly; the cursor is set only when its shape differs.
    if (m_view && m_view->viewport()->cursor().shape() != shape)
        m_view->viewport()->setCursor(shape);
}

void EditorLightSelectItem::setImageRect(const QRectF& rect)
{
    // Has to come before m_imageRect changes, because boundingRect returns that member and the
    // scene must be told while the old bounds still hold.
    prepareGeometryChange();
    m_imageRect = rect;
    m_centre = QPointF(0, 0);
    // The default beam comes from the upper left: a 500 by 300 image puts the header at (-100,
    // -60), the left side near (-40, 67) and the right near (40, -67).
    m_header = QPointF(std::trunc(rect.width() / -5), std::trunc(rect.height() / -5));
    // Two thirds of the axis, turned a quarter either way (y pointing down).
    const QPointF p = m_header * (2.0 / 3.0);
    m_left = QPointF(p.y(), -p.x());
    m_right = QPointF(-p.y(), p.x());
    setPos(0, 0);
    setRotation(0);
    // Pending points replace the defaults once and are then dropped, so a later call with another
    // rectangle starts from the default layout again.
    if (!m_pendingPoints.isEmpty()) {
        const auto place = [this](const char* key) {
            // A fraction of 0.25 in a rectangle from -200 with width 400 lands at -100. A missing
            // key yields (0, 0), the rectangle's top left corner.
            const QPointF f = m_pendingPoints.value(QLatin1String(key)).toPointF();
            return QPointF(m_imageRect.left() + m_imageRect.width() * storedFraction(f.x()),
                           m_imageRect.top() + m_imageRect.height() * storedFraction(f.y()));
        };
        m_centre = place("centerpos");
        m_header = place("headerpos");
        m_left = place("leftpos");
        m_right = place("rightpos");
        m_pendingPoints.clear();
    }
    update();
    emit changed();
}

void EditorLightSelectItem::setPointParameters(const QVariantMap& parameters)
{
    m_pendingPoints = parameters;
}

QVariantMap EditorLightSelectItem::pointParameters() const
{
    const QRectF& r = m_imageRect;
    // An empty rectangle has no relative places; report its middle rather than divide by zero.
    const auto relative = [&r](const QPointF& p) {
        return QPointF(r.width() != 0.0 ? (p.x() - r.left()) / r.width() : 0.5,
                       r.height() != 0.0 ? (p.y() - r.top()) / r.height() : 0.5);
    };
    // The inverse of the placing in setImageRect, so points survive a change of image size. The
    // radius is measured from the left side alone and is not read back there.
    return {{QStringLiteral("centerpos"), relative(m_centre)},
            {QStringLiteral("headerpos"), relative(m_header)},
            {QStringLiteral("leftpos"), relative(m_left)},
            {QStringLiteral("rightpos"), relative(m_right)},
            {QStringLiteral("radius"), r.width() != 0.0 ? length(m_left - m_centre) / r.width() : 0.0}};
}

void EditorLightSelectItem::updateSides(double halfWidth)
{
    // Puts both sides at right angles to the beam, at the same distance from the centre. With the
    // centre at the origin, the header at (-100, 0) and a half width of 50, left is (0, 50) and
    // right (0, -50). If header and centre coincide, atan2 gives 0 and the beam counts as pointing
    // right.
    const double theta = std::atan2(m_header.y() - m_centre.y(), m_header.x() - m_centre.x());
    const QPointF v(halfWidth * std::cos(theta), halfWidth * std::sin(theta));
    m_left = m_centre + QPointF(v.y(), -v.x());
    m_right = m_centre + QPointF(-v.y(), v.x());
}

void EditorLightSelectItem::showBriefly()
{
    update();
    // Starting a running timer restarts its two seconds. m_shown begins as true, so the geometry
    // is drawn until the first call here; after that it takes the timer or a hover.
    m_showTimer->start();
    m_shown = false;
}

void EditorLightSelectItem::reset()
{
    m_dragMode = NoDrag;
    setViewCursor(Qt::ArrowCursor);
    // The header and the sides are not moved here; setImageRect lays them out afresh.
    m_centre = QPointF(0, 0);
    setPos(0, 0);
    setRotation(0);
    update();
}

bool EditorLightSelectItem::handlesVisible() const
{
    return m_shown || m_hover || m_showTimer->isActive();
}

void EditorLightSelectItem::onTimeout()
{
    update();
}

void EditorLightSelectItem::setHover()
{
    m_hover = true;
    update();
}

void EditorLightSelectItem::clearHover()
{
    // A drag that leaves the view keeps the geometry drawn.
    if (m_dragging)
        return;
    m_hover = false;
    update();
}

int EditorLightSelectItem::hitTest(const QPointF& p) const
{
    // Dividing by the zoom keeps the grab area the same size on screen: a radius of 8 reaches 4
    // units at zoom 2. The order settles overlaps on a short beam, with the header and sides
    // winning over the move handle and the centre.
    const double zoom = viewZoom();
    const double small = handleRadius(m_smallHandle) / zoom;
    if (within(p, m_header, small))
        return DragHeader;
    if (within(p, m_left, small))
        return DragLeft;
    if (within(p, m_right, small))
        return DragRight;
    if (within(p, (m_centre + m_header) * 0.5, handleRadius(m_moveHandle) / zoom))
        return DragAll;
    if (within(p, m_centre, handleRadius(m_bigHandle) / zoom))
        return DragCentre;
    return NoDrag;
}

bool EditorLightSelectItem::handleMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event || !isVisible())
        return false;
    const QPointF p = mapFromScene(event->scenePos());
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // Set for any press, even one that starts no drag, so that following moves are taken here
        // and do not scroll the view.
        m_dragging = true;
        m_pressPos = p;
        m_pressHeader = m_header;
        m_pressCentre = m_centre;
        m_dragMode = hitTest(p);
        if (m_dragMode != NoDrag) {
            setViewCursor(Qt::ClosedHandCursor);
        } else {
            // Off the handles, the left button brings the header to the pointer and the right
            // button moves the whole beam. The comparison is exact: with two buttons held neither
            // applies and the mode stays NoDrag.
            if (event->buttons() == Qt::LeftButton) {
                // The sides turn with the new axis at the first drag step.
                m_dragMode = DragHeader;
                m_header = p;
            } else if (event->buttons() == Qt::RightButton) {
                m_dragMode = DragAll;
            }
            emit changed();
        }
        update();
        return true;
    case QEvent::GraphicsSceneMouseMove: {
        // Without a button this is mere hovering: the cursor is adjusted and the event is left to
        // others.
        if (event->buttons() == Qt::NoButton) {
            setViewCursor(hitTest(p) != NoDrag ? Qt::OpenHandCursor : Qt::ArrowCursor);
            return false;
        }
        if (!m_dragging) {
            if (m_view)
                m_view->autoScrollIfNeeded(event->scenePos());
            return false;
        }
        // Taken before a point moves, so turning or shifting the beam keeps the width of the pool.
        double halfWidth = length(m_left - m_centre);
        switch (m_dragMode) {
        case DragHeader:
            m_header = clampedTo(p, widened(m_imageRect));
            break;
        case DragCentre:
            m_centre = clampedTo(p, m_imageRect);
            break;
        case DragAll: {
            // Measured from the press, not from the previous move, so clamping in one step does
            // not build up into a drift.
            const QPointF d = p - m_pressPos;
            m_centre = m_pressCentre + d;
            m_header = clampedTo(m_pressHeader + d, widened(m_imageRect));
            const QPointF inside = clampedTo(m_centre, m_imageRect);
            // The centre stopped at the edge: the header keeps its offset from it.
            if (inside != m_centre) {
                // With the centre pressed at x 90, the header at 60, the image edge at 100 and a
                // drag of 30, the centre stops at 100 and the header goes to 70.
                m_centre = inside;
                m_header = m_centre + (m_pressHeader - m_pressCentre);
            }
            break;
        }
        case DragLeft:
        case DragRight:
            // Only the distance counts: pulling either side handle to (30, 40) from the centre
            // makes the half width 50, and updateSides moves both sides.
            halfWidth = length(p - m_centre);
            break;
        default:
            update();
            return true;
        }
        updateSides(halfWidth);
        if (m_emitWhileDragging)
            emit changed();
        update();
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        // Sent even when m_emitWhileDragging is off, so the owner still learns the final geometry,
        // and before the mode is cleared, so a directly connected slot can still read dragMode().
        const bool dragged = m_dragMode != NoDrag;
        if (dragged)
            emit changed();
        m_dragMode = NoDrag;
        m_dragging = false;
        m_pressPos = m_pressHeader = m_pressCentre = QPointF();
        if (m_view)
            m_view->stopAutoScroll();
        update();
        setViewCursor(Qt::ArrowCursor);
        return true;
    }
    default:
        return false;
    }
}

void EditorLightSelectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!handlesVisible())
        return;
    // One screen pixel in item units, 0.5 at zoom 2, so lines and handles do not grow with the
    // photo.
    const double w = 1.0 / viewZoom();
    painter->save();
    // The header may lie outside the image while boundingRect covers just the image, so drawing
    // beyond it has to be cut off.
    painter->setClipRect(m_imageRect);
    painter->setBrush(Qt::NoBrush);
    QPen black(Qt::black, w, Qt::CustomDashLine, Qt::FlatCap);
    black.setDashPattern({2, 2});
    black.setDashOffset(0);
    QPen white(Qt::white, w, Qt::CustomDashLine, Qt::FlatCap);
    white.setDashPattern({2, 2});
    // Dashes are counted in pen widths. Shifted by one dash, white fills the gaps that black
    // leaves, which keeps the axis visible on light and dark photos; the lines to the sides are
    // white alone.
    white.setDashOffset(2);
    painter->setPen(black);
    painter->drawLine(m_centre, m_header);
    painter->setPen(white);
    painter->drawLine(m_centre, m_header);
    painter->drawLine(m_header, m_left);
    painter->drawLine(m_header, m_right);
    drawHandlePixmap(m_bigHandle, painter, m_centre, w);
    drawHandlePixmap(m_smallHandle, painter, m_header, w);
    drawHandlePixmap(m_moveHandle, painter, (m_centre + m_header) * 0.5, w);
    drawHandlePixmap(m_smallHandle, painter, m_left, w);
    drawHandlePixmap(m_smallHandle, painter, m_right, w);
    painter->restore();
}
