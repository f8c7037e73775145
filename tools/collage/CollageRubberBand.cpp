/*
 * Turns mouse and key events on the collage into border drags, photo pans, photo swaps and region
 * clicks, and paints the feedback for them. Pointer moves without a button set the hovered node,
 * line or region, and the next press picks its action from those indexes rather than testing the
 * point again. handleMove carries the action on, and handleRelease ends it, reports the click and
 * works out the hover afresh. Positions are in the band's own canvas coordinates; sizes meant to
 * look constant on screen are divided by the zoom.
 */
#include "tools/collage/CollageRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageTemplate.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

// graphicsHandlePixmap types.
constexpr int kSmallHandle = 0;
constexpr int kSmallGrayHandle = 2;
constexpr int kSmallRedHandle = 3;
constexpr int kBigHandle = 4;
constexpr int kBigGrayHandle = 5;
// A press becomes a drag after this many screen pixels along either axis.
constexpr int kDragDistance = 3;

} // namespace

// ---- swap handle ----

CollageRubberBand_SwapHandleItem::CollageRubberBand_SwapHandleItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_normal(graphicsHandlePixmap(kBigGrayHandle))
    , m_hover(graphicsHandlePixmap(kBigHandle))
{
}

int CollageRubberBand_SwapHandleItem::radius() const
{
    return handleRadius(m_normal);
}

int CollageRubberBand_SwapHandleItem::bigSide() const
{
    return handleExtent(m_hover);
}

QRectF CollageRubberBand_SwapHandleItem::boundingRect() const
{
    // Painting divides the pixmap by the scale to keep its screen size, so the bounds do the same,
    // with one extra screen pixel around. A radius of 8 at scale 2 gives c = 4.5.
    const double c = (radius() + 1) / m_scale;
    QRectF r(-c, -c, 2 * c, 2 * c);
    if (!m_dragImage.isNull())
        r = r.united(m_dragRect.translated(c, c).adjusted(-1, -1, 1, 1));
    return r;
}

void CollageRubberBand_SwapHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_dragImage.isNull()) {
        const double r = radius() / m_scale;
        // The opacity is set between save and restore so that the handle drawn next stays fully
        // opaque.
        painter->save();
        painter->setOpacity(0.5);
        painter->drawImage(m_dragRect.translated(r, r), m_dragImage);
        painter->restore();
    }
    drawHandlePixmap(m_hovered ? m_hover : m_normal, painter, QPointF(0, 0), 1.0 / m_scale);
}

void CollageRubberBand_SwapHandleItem::setScale(double scale)
{
    // boundingRect depends on m_scale, so the scene must hear of the change before the value is
    // replaced.
    prepareGeometryChange();
    // A zero or negative scale falls back to 1, because the bounds and the painting divide by it.
    m_scale = scale > 0 ? scale : 1.0;
    update();
}

void CollageRubberBand_SwapHandleItem::setDragImage(const QImage& image, const QPointF& hotSpot, const QPointF& offset)
{
    prepareGeometryChange();
    m_dragImage = image;
    // Shifts the image so that its hot spot lies on the item's origin: a 100 by 80 image with hot
    // spot (30, 20) gets the rectangle (-30, -20, 100, 80). A null image leaves an empty rectangle
    // and stops the copy from being drawn.
    m_dragRect = QRectF(0, 0, image.width(), image.height()).translated(-hotSpot);
    m_offset = offset;
    update();
}

void CollageRubberBand_SwapHandleItem::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}

// ---- rubber band ----

CollageRubberBand::CollageRubberBand(CollageGraphicsItem* item, GraphicsView* view)
    : QGraphicsObject(item)
    , m_view(view)
    , m_item(item)
    , m_grayHandle(graphicsHandlePixmap(kSmallGrayHandle))
    , m_hoverHandle(graphicsHandlePixmap(kSmallHandle))
    , m_redHandle(graphicsHandlePixmap(kSmallRedHandle))
{
    // Events reach the band through the object layer's handler, never as an item of the scene.
    setAcceptedMouseButtons(Qt::NoButton);
    // A child item of the band: it moves with the band and is deleted with it.
    m_swapHandle = new CollageRubberBand_SwapHandleItem(this);
    m_swapHandle->setAcceptedMouseButtons(Qt::NoButton);
    m_swapHandle->hide();
}

CollageRubberBand::~CollageRubberBand() = default;

CollageTemplate* CollageRubberBand::currentTemplate() const
{
    return m_item ? m_item->collageTemplate() : nullptr;
}

double CollageRubberBand::currentZoom() const
{
    // Guards the divisions by zoom in the hit tolerance, the move handling and the painting.
    return m_zoom > 0 ? m_zoom : 1.0;
}

QRectF CollageRubberBand::boundingRect() const
{
    CollageTemplate* t = currentTemplate();
    if (!t)
        return QRectF();
    // Handles on the outer border stick out of the template's rectangle, so the bounds grow by
    // m_margin to make room for them.
    return t->boundingRect().adjusted(-m_margin, -m_margin, m_margin, m_margin);
}

void CollageRubberBand::resetSize()
{
    // The bounds follow the template's size, which the band does not store, so the scene has to be
    // told when that size changes.
    prepareGeometryChange();
    update();
}

void CollageRubberBand::resetIndexes()
{
    if (m_hoveredNode < 0 && m_hoveredLine < 0 && m_hoveredRegion < 0)
        return;
    m_hoveredNode = m_hoveredLine = m_hoveredRegion = -1;
    m_swapHandle->hide();
    update();
}

void CollageRubberBand::setZoom(double zoom)
{
    if (zoom <= 0)
        return;
    prepareGeometryChange();
    m_zoom = zoom;
    // Room for a small handle plus one screen pixel, in canvas units and cut to a whole number:
    // radius 5 at zoom 2 gives int(6 / 2) = 3.
    m_margin = int((handleRadius(m_grayHandle) + 1) / zoom);
    // Snapping reaches 8 screen pixels at the current zoom, cut to whole units: 16 at zoom 0.5, 4
    // at zoom 2, and 0 above zoom 8.
    if (CollageTemplate* t = currentTemplate())
        t->setSnapDistance(int(8 / zoom));
    m_swapHandle->setScale(zoom);
    update();
}

void CollageRubberBand::setHoveredRegion(int region)
{
    m_hoveredRegion = region;
    // An index outside the list, such as -1, yields no region and so hides the handle, as does a
    // region without a photo.
    CollageTemplate* t = currentTemplate();
    CollageTemplateRegion* r = t ? t->region(region) : nullptr;
    if (r && r->holder.hasPhoto()) {
        // The handle's side in canvas units. handlePress asks controlPosition for the same size,
        // so both get the same point.
        const double side = m_swapHandle->bigSide() / m_swapHandle->handleScale();
        m_swapHandle->setPos(r->controlPosition(side, side));
        m_swapHandle->show();
    } else {
        m_swapHandle->hide();
    }
}

void CollageRubberBand::setMouseInside(bool inside)
{
    if (inside == m_mouseInside)
        return;
    m_mouseInside = inside;
    update();
}

double CollageRubberBand::handleTolerance() const
{
    // One small-handle radius on screen, so grabbing a border feels the same at any zoom.
    return handleRadius(m_grayHandle) / currentZoom();
}

void CollageRubberBand::hoverAt(const QPointF& pos, int* node, int* line, int* region) const
{
    *node = *line = *region = -1;
    CollageTemplate* t = currentTemplate();
    if (!t)
        return;
    // The template's hit tests work in template coordinates, while the pointer arrives in canvas
    // coordinates.
    const QPointF p = t->toTemplate(pos);
    const double tol = handleTolerance();
    *node = t->hitNode(p, tol);
    if (*node < 0)
        *line = t->hitLine(p, tol);
    if (*node < 0 && *line < 0)
        *region = t->hitRegion(p);
}

void CollageRubberBand::setBlockedNode(int node)
{
    if (node == m_blockedNode)
        return;
    m_blockedNode = node;
    update();
}

bool CollageRubberBand::pressOnHandle(const QPointF& pos) const
{
    // The handle item does not override shape(), so Qt derives it from boundingRect: the sensitive
    // area is a square, slightly larger than the drawn handle.
    return m_swapHandle->isVisible() && m_swapHandle->shape().contains(m_swapHandle->mapFromParent(pos));
}

bool CollageRubberBand::handleKeyEvent(QKeyEvent* event, bool consumed)
{
    // Escape counts only if no earlier handler consumed it; returning true reports it as used.
    if (!consumed && event && event->type() == QEvent::KeyPress && event->key() == Qt::Key_Escape) {
        emit controlHideRequested();
        return true;
    }
    return false;
}

bool CollageRubberBand::handleMouseEvent(QGraphicsSceneMouseEvent* event, bool consumed)
{
    if (!event)
        return false;
    // Another handler owns this event, so the hover marks and the swap handle are cleared instead
    // of staying lit under a foreign object.
    if (consumed) {
        resetIndexes();
        return false;
    }
    if (!currentTemplate())
        return false;
    const QPointF local = mapFromScene(event->scenePos());
    // Press, move and release work with whole canvas points; hovering keeps the exact position.
    const QPoint pos = local.toPoint();
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
        if (m_pressed)
            handleMove(pos);
        else
            handleHover(local);
        return true;
    case QEvent::GraphicsSceneMousePress:
    // Qt sends a double click in place of the second press, so it must start a press as well;
    // otherwise the release that follows would report no click.
    case QEvent::GraphicsSceneMouseDoubleClick:
        handlePress(pos);
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        handleRelease(pos);
        return true;
    default:
        return false;
    }
}

void CollageRubberBand::handleHover(const QPointF& pos)
{
    int node = -1;
    int line = -1;
    int region = -1;
    hoverAt(pos, &node, &line, &region);
    if (node >= 0 || line >= 0)
        requestCursor(int(Qt::SizeAllCursor));
    else
        requestCursor(region >= 0 ? int(Qt::PointingHandCursor) : int(Qt::ArrowCursor));
    if (node != m_hoveredNode || line != m_hoveredLine) {
        m_hoveredNode = node;
        m_hoveredLine = line;
        update();
    }
    // setHoveredRegion does not compare with the old index, so the test here avoids placing the
    // handle and repainting on each pointer move.
    if (region != m_hoveredRegion) {
        setHoveredRegion(region);
        update();
    }
    setMouseInside(boundingRect().contains(pos));
    m_swapHandle->setHovered(m_swapHandle->isVisible()
                             && m_swapHandle->shape().contains(m_swapHandle->mapFromParent(pos)));
}

void CollageRubberBand::handlePress(const QPoint& pos)
{
    // Runs before the drag start is saved and before the photo is rendered for a swap.
    m_item->finishAnimations();
    m_pressed = true;
    m_dragged = false;
    m_pressPoint = m_lastPoint = pos;
    m_swapSource = m_swapTarget = m_blockedNode = -1;
    // handleMouseEvent has already turned away events that arrive without a template, so t is used
    // unchecked here and in handleMove.
    CollageTemplate* t = currentTemplate();
    // A border wins over the swap handle. If neither is hit, no swap source is set, and a hovered
    // region is then panned by handleMove.
    if (m_hoveredNode >= 0 || m_hoveredLine >= 0) {
        t->saveDragStart();
        emit frameMovementStarted();
    } else if (m_hoveredRegion >= 0 && pressOnHandle(pos) && t->region(m_hoveredRegion)) {
        CollageTemplateRegion* r = t->region(m_hoveredRegion);
        m_swapSource = m_swapTarget = m_hoveredRegion;
        const double side = m_swapHandle->bigSide() / m_swapHandle->handleScale();
        const QPointF handlePos = r->controlPosition(side, side);
        // Passed by pointer: it goes in as the handle's position, and whatever renderImage leaves
        // in it places the drag image.
        QPointF hotSpot = handlePos;
        const QImage image = r->renderImage(&hotSpot);
        // Keeps the distance between handle and pointer so the handle does not jump when grabbed.
        // Handle at (50, 40) and press at (53, 42) give (-3, -2); a move to (60, 50) then puts the
        // handle at (57, 48).
        m_swapHandle->setDragImage(image, hotSpot, handlePos - QPointF(m_pressPoint));
        m_item->beginSwap(m_hoveredRegion);
    }
    emit controlStarted();
    // Paired with leaveFastMode in handleRelease.
    if (m_view)
        m_view->enterFastMode();
}

void CollageRubberBand::handleMove(const QPoint& pos)
{
    const double zoom = currentZoom();
    // Once set, the flag stays set until the next press, so returning to the start does not turn a
    // drag back into a click. The distance is in screen pixels: at zoom 0.5 it takes 6 canvas
    // units, since 6 * 0.5 = 3.
    if (!m_dragged)
        m_dragged = std::abs(m_pressPoint.x() - pos.x()) * zoom >= kDragDistance
                    || std::abs(m_pressPoint.y() - pos.y()) * zoom >= kDragDistance;
    CollageTemplate* t = currentTemplate();
    if (m_hoveredNode >= 0 || m_hoveredLine >= 0) {
        // Measured from the press point and not from the last move, to go with the positions kept
        // by saveDragStart. Divided by the scale to get template units: 10 canvas units at scale 2
        // are 5.
        const double dx = (pos.x() - m_pressPoint.x()) / t->scaleX();
        const double dy = (pos.y() - m_pressPoint.y()) / t->scaleY();
        const bool moved = m_hoveredNode >= 0 ? t->moveNode(m_hoveredNode, dx, dy) : t->moveLine(m_hoveredLine, dx, dy);
        if (moved) {
            m_blockedNode = -1;
            // The whole band: lines and handles move anywhere in it.
            update();
            emit frameMoved();
        } else {
            // A refused move shows which node stopped it; paint draws that node with the red
            // handle until a move succeeds or the button is released.
            setBlockedNode(t->blockedNodeIndex());
        }
        return;
    }
    if (m_swapSource >= 0) {
        m_swapHandle->setPos(QPointF(pos) + m_swapHandle->offset());
        const int target = t->hitRegion(t->toTemplate(pos));
        // The target may be -1 when the pointer is outside the regions; paint then highlights
        // nothing.
        if (target != m_swapTarget) {
            m_swapTarget = target;
            update();
        }
        return;
    }
    if (m_hoveredRegion >= 0) {
        // The photo follows the pointer at once, without the drag threshold.
        m_item->panRegionPhoto(m_hoveredRegion, -(pos.x() - m_lastPoint.x()), -(pos.y() - m_lastPoint.y()));
        // Panning is incremental, so the last point must advance here, or the same distance would
        // be applied again on the next move.
        m_lastPoint = pos;
    }
}

void CollageRubberBand::handleRelease(const QPoint& pos)
{
    // The swap is dropped before the click is reported: a drop back on its own region reports an
    // image change, which hides the region controls, and would close the controls the click opens.
    const bool wasPressed = m_pressed;
    // A drag reports -1, so the region's controls open for a click alone. A press that shifts by 2
    // screen pixels still counts as a click.
    const int clicked = m_dragged ? -1 : m_hoveredRegion;
    m_pressed = false;
    const bool swapped = m_swapSource >= 0;
    if (swapped) {
        m_item->dropSwap(m_swapTarget);
        // The null image ends the faint copy and shrinks the handle's bounds again.
        m_swapHandle->setDragImage(QImage(), QPointF(), QPointF());
        m_swapSource = m_swapTarget = -1;
    }
    if (wasPressed)
        emit controlFinished(clicked);
    if (m_hoveredNode >= 0 || m_hoveredLine >= 0)
        emit frameMovementFinished();
    int node = -1;
    int line = -1;
    int region = -1;
    // Borders and pointer may have moved during the drag, so the hover is found again for the
    // release point.
    hoverAt(pos, &node, &line, &region);
    m_hoveredNode = node;
    m_hoveredLine = line;
    // After a swap the handle stays hidden until the pointer moves.
    setHoveredRegion(swapped ? -1 : region);
    m_blockedNode = -1;
    if (m_view)
        m_view->leaveFastMode();
    update();
}

void CollageRubberBand::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    CollageTemplate* t = currentTemplate();
    if (!t)
        return;
    const double zoom = currentZoom();
    if (m_mouseInside) {
        // Width 0 makes a cosmetic pen, one device pixel wide at any zoom. The white line under
        // the grey dashes keeps the border visible on both dark and light photos.
        QPen white(QColor(255, 255, 255), 0);
        white.setCapStyle(Qt::FlatCap);
        QPen grey(QColor(170, 170, 170), 0);
        grey.setCapStyle(Qt::FlatCap);
        painter->setBrush(Qt::NoBrush);
        const QPainterPath movable = t->edgePath(true);
        painter->setPen(white);
        painter->drawPath(movable);
        QPen dashed = grey;
        dashed.setDashPattern({2, 2});
        painter->setPen(dashed);
        painter->drawPath(movable);
        const QPainterPath fixed = t->edgePath(false);
        painter->setPen(white);
        painter->drawPath(fixed);
        // The grey copy is shifted by one unit, so a fixed border shows as a solid white and grey
        // pair, while movable ones are dashed.
        painter->setPen(grey);
        painter->drawPath(fixed.translated(1, 1));
        for (const CollageTemplateNode* node : t->nodes()) {
            if (node->move)
                drawHandlePixmap(m_grayHandle, painter, node->displayPos(), 1.0 / zoom);
        }
    }
    // node() and line() return null for -1, so the chain shows one highlight at most: the hovered
    // node, else the hovered line, else the region a swap would drop on.
    if (CollageTemplateNode* node = t->node(m_hoveredNode)) {
        drawHandlePixmap(m_hoverHandle, painter, node->displayPos(), 1.0 / zoom);
    } else if (CollageTemplateLine* line = t->line(m_hoveredLine)) {
        if (line->nodes.size() >= 2) {
            painter->setPen(QPen(QColor(0, 204, 255, 255), handleRadius(m_grayHandle) / zoom));
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(line->nodes.first()->displayPos().toPoint(), line->nodes.last()->displayPos().toPoint());
        }
    } else if (m_swapSource >= 0 && m_swapTarget >= 0) {
        if (CollageTemplateRegion* r = t->region(m_swapTarget)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(220, 235, 254, 196));
            painter->drawPath(r->outline());
        }
    }
    // Drawn last so that the red handle covers the hover handle on the same node.
    if (CollageTemplateNode* node = t->node(m_blockedNode))
        drawHandlePixmap(m_redHandle, painter, node->displayPos(), 1.0 / zoom);
}
