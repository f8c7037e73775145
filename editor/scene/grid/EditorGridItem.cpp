/*
 * Draws grid lines over a rectangle, plus four guides that carry its sides far beyond it. The
 * setters store a value and ask for a repaint; painting combines all three and draws nothing if
 * the rectangle or the grid id is empty or the zoom is not positive.
 */
#include "editor/scene/grid/EditorGridItem.h"

#include "editor/scene/grid/GridPaths.h"

#include <QPainter>

namespace {
constexpr double Extent = 32767.0;
}

EditorGridItem::EditorGridItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

EditorGridItem::~EditorGridItem() = default;

void EditorGridItem::setGridId(const QString& id)
{
    m_gridId = id;
    update();
}

void EditorGridItem::setRect(const QRectF& rect)
{
    // Must come before the change: boundingRect switches between empty and the full extent with
    // the rectangle, and the scene has to know beforehand.
    prepareGeometryChange();
    m_rect = rect;
    update();
}

void EditorGridItem::setZoom(double zoom)
{
    m_zoom = zoom;
    update();
}

QString EditorGridItem::defaultGridId()
{
    return gridIdList().value(0);
}

QRectF EditorGridItem::boundingRect() const
{
    if (m_rect.isEmpty())
        return QRectF();
    return QRectF(QPointF(-Extent, -Extent), QPointF(Extent, Extent));
}

void EditorGridItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_rect.isEmpty() || m_gridId.isEmpty() || m_zoom <= 0.0)
        return;
    // One line width, thinner as the zoom grows: zoom 2 gives 0.5. The left and top sides move out
    // by it.
    const double a = 1.0 / m_zoom;
    QRectF r = m_rect;
    r.setLeft(r.left() - a);
    r.setTop(r.top() - a);

    QPainterPath edges;
    edges.moveTo(r.left(), -Extent);
    edges.lineTo(r.left(), Extent);
    edges.moveTo(r.right(), -Extent);
    edges.lineTo(r.right(), Extent);
    edges.moveTo(-Extent, r.top());
    edges.lineTo(Extent, r.top());
    edges.moveTo(-Extent, r.bottom());
    edges.lineTo(Extent, r.bottom());

    QPen pen(QColor(74, 255, 255, 255));
    pen.setWidthF(a);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawPath(edges);

    const QPair<QPainterPath, QPainterPath> paths = gridPaths(r, m_gridId);
    painter->drawPath(paths.second);
    // The first path goes on top, translucent and smoothed, after the opaque, unsmoothed lines.
    pen.setColor(QColor(74, 255, 255, 112));
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPath(paths.first);
}
