/*
 * Shows one handle of an object and passes drags back to it. The object owns the truth: refresh
 * and dragBy write through moveHandle and then read handlePos back, so the place shown is the
 * object's answer. m_zoom turns screen lengths into local ones for hit test, bounds and painting.
 * A drag needs storePressPosition first, since dragBy counts from m_pressPos.
 */
#include "editor/objects/band/EditorObjectRubberBandItemHandleItem.h"

#include "common/graphics/HandlePixmap.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/TwoTonePainting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

HandlePixmap handleOf(const QPixmap* pixmap)
{
    HandlePixmap handle;
    if (!pixmap || pixmap->isNull())
        return handle;
    handle.pixmap = *pixmap;
    const qreal ratio = pixmap->devicePixelRatio() > 0 ? pixmap->devicePixelRatio() : 1.0;
    // Size in device-independent pixels: an image 64 pixels wide with ratio 2 counts as 32.
    handle.size = QSize(int(pixmap->width() / ratio), int(pixmap->height() / ratio));
    return handle;
}

} // namespace

EditorObjectRubberBandItemHandleItem::EditorObjectRubberBandItemHandleItem(int index, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_index(index)
{
    hide();
}

bool EditorObjectRubberBandItemHandleItem::hasImage() const
{
    const QPixmap* pixmap = m_item ? m_item->handlePixmap(m_index) : nullptr;
    return pixmap && !pixmap->isNull();
}

int EditorObjectRubberBandItemHandleItem::radius() const
{
    return m_item ? handleRadius(handleOf(m_item->handlePixmap(m_index))) : 0;
}

// Needs a non-null m_item; setItem calls it only with one attached.
void EditorObjectRubberBandItemHandleItem::refresh()
{
    prepareGeometryChange();
    m_item->moveHandle(m_index, m_item->handlePos(m_index), 0, false);
    setPos(m_item->handlePos(m_index));
    update();
}

void EditorObjectRubberBandItemHandleItem::setItem(EditorObjectItem* item)
{
    if (item && item == m_item) {
        refresh();
        return;
    }
    const QPixmap* pixmap = item ? item->handlePixmap(m_index) : nullptr;
    // An object without an image for this index is treated like null, so a visible handle has had
    // a picture when attached.
    if (item && pixmap && !pixmap->isNull()) {
        m_item = item;
        refresh();
        show();
        return;
    }
    m_item = nullptr;
    prepareGeometryChange();
    hide();
}

bool EditorObjectRubberBandItemHandleItem::hitTest(const QPointF& scenePos) const
{
    if (!hasImage())
        return false;
    const QPointF p = mapFromScene(scenePos);
    const qreal reach = radius() / m_zoom;
    // The target is a square, not a circle: radius 8 at zoom 2 reaches 4 units each way, edges
    // included.
    return qAbs(p.x()) <= reach && qAbs(p.y()) <= reach;
}

void EditorObjectRubberBandItemHandleItem::dragBy(qreal dx, qreal dy)
{
    if (!m_item)
        return;
    prepareGeometryChange();
    // dx and dy are the whole distance since the press, not a step since the last call. 3.0 /
    // m_zoom is three screen pixels, 1.5 units at zoom 2.
    m_item->moveHandle(m_index, m_pressPos + QPointF(dx, dy), 3.0 / m_zoom, true);
    // The item may snap or clamp the point: show where it put it.
    setPos(m_item->handlePos(m_index));
    update();
}

void EditorObjectRubberBandItemHandleItem::setZoom(qreal zoom)
{
    prepareGeometryChange();
    // m_zoom is a divisor elsewhere, so zero, negative or non-finite values leave the former zoom
    // in place.
    if (zoom > 0 && std::isfinite(zoom))
        m_zoom = zoom;
}

QRectF EditorObjectRubberBandItemHandleItem::boundingRect() const
{
    if (!m_item)
        return QRectF();
    const QPointF centre = mapFromItem(m_item, m_item->rect().center());
    // Spans from the handle to the object's centre, which leaves room for the guide line as well
    // as the image.
    QRectF r = QRectF(QPointF(0, 0), centre).normalized();
    if (hasImage()) {
        const qreal grow = radius() / m_zoom + 1;
        r.adjust(-grow, -grow, grow, grow);
    }
    return r;
}

void EditorObjectRubberBandItemHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!hasImage())
        return;
    drawHandlePixmap(handleOf(m_item->handlePixmap(m_index)), painter, QPointF(0, 0), 1.0 / m_zoom);
    QPointF origin;
    if (m_item->handleGuideOrigin(m_index, &origin)) {
        QPainterPath line;
        line.moveTo(mapFromItem(m_item, origin));
        line.lineTo(0, 0);
        paintTwoTone(painter, line);
    }
}
