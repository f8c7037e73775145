/*
 * Draws the split grid as thin lines over a preview photo. The setters only store values and ask
 * for a repaint; the cell is worked out in paint, through drawnCellSize. That calls the same
 * BatchSplitWorker::cellSize that cuts the files, so the lines fall where the tiles will be cut.
 */
#include "tools/batch/BatchSplitGridItem.h"

#include "common/graphics/GraphicsView.h"
#include "tools/batch/BatchSplitWorker.h"

#include <QPainter>
#include <QPen>

BatchSplitGridItem::BatchSplitGridItem(GraphicsView* view, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_view(view)
{
}

void BatchSplitGridItem::setMode(int mode)
{
    m_mode = mode;
    update();
}

void BatchSplitGridItem::setCellSize(int width, int height)
{
    m_cellWidth = width;
    m_cellHeight = height;
    update();
}

void BatchSplitGridItem::setGrid(int rows, int columns)
{
    m_rows = rows;
    m_columns = columns;
    update();
}

void BatchSplitGridItem::setPhotoRect(const QRectF& rect)
{
    m_photoRect = rect;
    update();
}

void BatchSplitGridItem::setVisibleRect(const QRectF& rect)
{
    // boundingRect returns this rectangle, so the scene has to be told before it changes, or it
    // would keep working with the old bounds.
    prepareGeometryChange();
    m_visibleRect = rect;
}

QSize BatchSplitGridItem::drawnCellSize() const
{
    // cellSize treats every mode but 1 as a fixed cell size, so -1 has to be stopped here; paint
    // takes the empty size as nothing to draw.
    if (m_mode != 0 && m_mode != 1)
        return QSize();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), m_mode);
    parameters.insert(QStringLiteral("width"), m_cellWidth);
    parameters.insert(QStringLiteral("height"), m_cellHeight);
    parameters.insert(QStringLiteral("rows"), m_rows);
    parameters.insert(QStringLiteral("columns"), m_columns);
    return BatchSplitWorker::cellSize(QSize(int(m_photoRect.width()), int(m_photoRect.height())), parameters);
}

QRectF BatchSplitGridItem::boundingRect() const
{
    return m_visibleRect;
}

void BatchSplitGridItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QSize cell = drawnCellSize();
    if (cell.width() <= 0 || cell.height() <= 0)
        return;
    const double zoom = m_view && m_view->zoom() > 0 ? m_view->zoom() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The overhang is 2 percent of the longer side: a 4000 x 3000 photo gets lines reaching 80
    // units past each edge.
    const double grow = qMax(m_photoRect.width(), m_photoRect.height()) * 0.02;
    painter->setClipRect(m_visibleRect.intersected(m_photoRect.adjusted(-grow, -grow, grow, grow)));
    // The view scales the pen too, so at zoom 0.25 a width of 4 units comes out as one pixel.
    painter->setPen(QPen(QColor(74, 255, 255), 1.0 / zoom));
    painter->setBrush(Qt::NoBrush);
    const int left = int(qMin(m_photoRect.left(), m_visibleRect.left()));
    const int right = int(qMax(m_photoRect.right(), m_visibleRect.right()));
    const int top = int(qMin(m_photoRect.top(), m_visibleRect.top()));
    const int bottom = int(qMax(m_photoRect.bottom(), m_visibleRect.bottom()));
    const int photoLeft = int(m_photoRect.left()), photoTop = int(m_photoRect.top());
    const int photoRight = int(m_photoRect.right()), photoBottom = int(m_photoRect.bottom());
    for (int y = photoTop + cell.height(); y < photoBottom; y += cell.height())
        painter->drawLine(left, y, right, y);
    for (int x = photoLeft + cell.width(); x < photoRight; x += cell.width())
        painter->drawLine(x, top, x, bottom);
    painter->restore();
}
