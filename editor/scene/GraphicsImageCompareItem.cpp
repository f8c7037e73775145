/*
 * Paints a source image, a result image, or both split at a divider, in one scene item. The mode
 * decides which image sets the bounds, so a change of mode or image can also resize the item.
 * Painting goes from the exposed area through m_size to a rectangle of image pixels, then through
 * m_cache, which holds the two images under separate keys so that replacing the result leaves the
 * source's entry alone.
 */
#include "editor/scene/GraphicsImageCompareItem.h"

#include "common/graphics/GraphicsImageItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include <cmath>

GraphicsImageCompareItem::GraphicsImageCompareItem(QGraphicsItem* parent)
    : GraphicsObject(parent)
{
}

void GraphicsImageCompareItem::setImageSize(const QSize& size)
{
    prepareGeometryChange();
    m_size.reset(size);
}

void GraphicsImageCompareItem::setScaledImageSize(const QSize& size)
{
    prepareGeometryChange();
    m_size.setShown(size);
}

// Starts a new comparison: source and result are the same image until setResult brings another.
// The mode goes back to ResultMode without a modeChanged signal.
void GraphicsImageCompareItem::setImage(const QImage& image)
{
    prepareGeometryChange();
    m_size.setShown(image.size());
    m_source = image;
    m_result = image;
    m_cache.clear();
    m_mode = ResultMode;
    update();
    emit sizeChanged();
}

void GraphicsImageCompareItem::setResult(const QImage& image)
{
    // The bounds come from the result only in ResultMode, so only here can a new result resize the
    // item. In SplitMode a repaint is enough, and in SourceMode the result isn't on screen.
    if (m_mode == ResultMode) {
        prepareGeometryChange();
        const QSize oldSize = m_result.size();
        m_result = image;
        m_cache.remove(QStringLiteral("result"));
        update();
        if (oldSize != m_result.size())
            emit sizeChanged();
        return;
    }
    m_result = image;
    m_cache.remove(QStringLiteral("result"));
    if (m_mode == SplitMode)
        update();
}

void GraphicsImageCompareItem::setMode(int mode)
{
    if (mode == m_mode)
        return;
    prepareGeometryChange();
    // Bounds switch between the two images only on entering or leaving ResultMode. With a
    // 4000x3000 source and a 2000x1500 result, split to result emits sizeChanged, source to split
    // does not.
    const bool sizeChanged_ = (m_mode == ResultMode || mode == ResultMode) && m_result.size() != m_source.size();
    m_mode = mode;
    update();
    if (sizeChanged_)
        emit sizeChanged();
    emit modeChanged(mode);
}

void GraphicsImageCompareItem::setDivider(double fraction)
{
    if (fraction == m_divider)   // a NaN never compares equal, so it always repaints
        return;
    m_divider = fraction;
    update();
}

void GraphicsImageCompareItem::clear()
{
    m_source = QImage();
    m_result = QImage();
    m_cache.clear();
    m_mode = ResultMode;
}

// The scaled copies in m_cache are not carried over; the clone builds its own as it paints.
GraphicsImageCompareItem* GraphicsImageCompareItem::clone(QGraphicsItem* parent) const
{
    auto* item = new GraphicsImageCompareItem(parent);
    item->m_size = m_size;
    item->m_source = m_source;
    item->m_result = m_result;
    item->m_mode = m_mode;
    item->m_divider = m_divider;
    return item;
}

// Counts from the item's top left corner, not its origin: with the left edge at -100 and scaleX 2,
// item x -50 gives image x 100. Nothing is clamped, so a point outside the item can give a pixel
// outside the image.
QPoint GraphicsImageCompareItem::mapToImage(const QPointF& scenePos) const
{
    const QPointF tl = boundingRect().topLeft();
    const QPointF p = mapFromScene(scenePos);
    return QPoint(int((p.x() - tl.x()) * m_size.scaleX), int((p.y() - tl.y()) * m_size.scaleY));
}

QRectF GraphicsImageCompareItem::boundingRect() const
{
    return m_size.bounds(m_mode == ResultMode ? m_result : m_source);
}

void GraphicsImageCompareItem::draw(QPainter* painter, const QRectF& exposedRect)
{
    m_cache.setScale(m_size.cacheScale(viewScale()));
    // Without a source nothing is painted in any mode, even if a result is set.
    if (m_source.isNull())
        return;
    const QRectF bounds = boundingRect();
    const QRectF target = QRectF(exposedRect.toAlignedRect());
    const QRectF src = m_size.sourceRect(target, bounds);

    if (m_mode == SourceMode) {
        m_cache.drawImage(painter, target, m_source, src, QStringLiteral("source"));
        return;
    }
    if (m_mode != SplitMode) {
        m_cache.drawImage(painter, target, m_result, src, QStringLiteral("result"));
        return;
    }
    QRectF visible;
    QGraphicsScene* sc = scene();
    QGraphicsView* view = sc && !sc->views().isEmpty() ? sc->views().first() : nullptr;
    if (view) {
        visible = QRectF(view->mapToScene(QPoint(0, 0)), view->mapToScene(QPoint(view->width(), view->height())));
    } else if (sc) {
        visible = sc->sceneRect();
    } else {
        visible = mapRectToScene(bounds);
    }
    // The clip is in scene terms; the item sits at the scene's origin in every user of this item.
    visible = mapRectFromScene(visible);
    // The divider is a fraction of the visible width, not of the image, so it keeps its place on
    // screen while the view scrolls: 800 visible units at 0.25 put the split 200 from the left.
    const double split = visible.width() * m_divider;
    painter->save();
    // ReplaceClip is needed because the second clip doesn't overlap the first: intersecting them
    // would leave no room for the source. The restore below brings back the clip the painter came
    // with.
    painter->setClipRect(QRectF(visible.left(), visible.top(), split, visible.height()), Qt::ReplaceClip);
    m_cache.drawImage(painter, target, m_result, src, QStringLiteral("result"));
    painter->setClipRect(QRectF(visible.left() + split, visible.top(), visible.width() - split, visible.height()),
                         Qt::ReplaceClip);
    m_cache.drawImage(painter, target, m_source, src, QStringLiteral("source"));
    painter->restore();
}
