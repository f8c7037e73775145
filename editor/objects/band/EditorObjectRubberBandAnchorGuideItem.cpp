#include "editor/objects/band/EditorObjectRubberBandAnchorGuideItem.h"

#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/TwoTonePainting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

bool sameRect(const QRectF& a, const QRectF& b)
{
    const auto same = [](qreal x, qreal y) { return qAbs(x - y) <= 1e-12 * qMax(qreal(1), qMax(qAbs(x), qAbs(y))); };
    return same(a.left(), b.left()) && same(a.top(), b.top()) && same(a.width(), b.width()) &&
           same(a.height(), b.height());
}

} // namespace

EditorObjectRubberBandAnchorGuideItem::EditorObjectRubberBandAnchorGuideItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    hide();
}

bool EditorObjectRubberBandAnchorGuideItem::anchorPoint(const QRectF& c, int anchor, QPointF* point)
{
    if (anchor < 1 || anchor > 9)
        return false;
    const int column = (anchor - 1) % 3;
    const int row = (anchor - 1) / 3;
    const qreal x = column == 0 ? c.left() : column == 1 ? c.center().x() : c.right();
    const qreal y = row == 0 ? c.top() : row == 1 ? c.center().y() : c.bottom();
    *point = QPointF(x, y);
    return true;
}

void EditorObjectRubberBandAnchorGuideItem::setItem(EditorObjectItem* item, const QRectF& canvasRect)
{
    prepareGeometryChange();
    m_item = item;
    setVisible(item && item->anchor() != 0);
    m_canvasRect = canvasRect;
    m_boundingRect = canvasRect;
    refresh();
}

void EditorObjectRubberBandAnchorGuideItem::setZoom(qreal zoom)
{
    if (zoom > 0 && std::isfinite(zoom))
        m_zoom = zoom;
}

void EditorObjectRubberBandAnchorGuideItem::refresh()
{
    if (m_item) {
        const qreal grow = 3.0 / m_zoom + 1;
        const QRectF bounds =
            mapFromItem(m_item, m_item->boundingRect()).boundingRect().united(m_canvasRect).adjusted(-grow, -grow,
                                                                                                    grow, grow);
        if (!sameRect(bounds, m_boundingRect)) {
            prepareGeometryChange();
            m_boundingRect = bounds;
        }
    }
    update();
}

void EditorObjectRubberBandAnchorGuideItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_item)
        return;
    QPointF a;
    if (!anchorPoint(m_canvasRect, m_item->anchor(), &a))
        return;
    QPainterPath line;
    line.moveTo(mapFromScene(m_item->scenePos()));
    line.lineTo(a);
    paintTwoTone(painter, line, int(1.0 / m_zoom));
    painter->setPen(Qt::NoPen);
    const qreal outer = 6.0 / m_zoom;
    const qreal inner = 3.0 / m_zoom;
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(a.x() - outer / 2, a.y() - outer / 2, outer, outer));
    painter->setBrush(Qt::black);
    painter->drawRect(QRectF(a.x() - inner / 2, a.y() - inner / 2, inner, inner));
}
