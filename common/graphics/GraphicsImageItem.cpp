/*
 * Feeds one image, its size record and a scaled-copy cache into the GraphicsObject drawing hook;
 * the setters change the inputs and draw() maps the exposed part back to image pixels.
 */
#include "common/graphics/GraphicsImageItem.h"

#include <QPainter>

GraphicsImageItem::GraphicsImageItem(QGraphicsItem* parent)
    : GraphicsObject(parent)
{
}

void GraphicsImageItem::setImageSize(const QSize& size)
{
    prepareGeometryChange();
    m_size.reset(size);
}

void GraphicsImageItem::setScaledImageSize(const QSize& size)
{
    prepareGeometryChange();
    m_size.setShown(size);
}

void GraphicsImageItem::setImage(const QImage& image)
{
    // Must come before m_image changes, because boundingRect() is computed from it and the scene
    // still needs the old bounds.
    prepareGeometryChange();
    const QSize oldSize = m_image.size();
    m_image = image;
    // Copies scaled from the previous image would otherwise be drawn.
    m_cache.clear();
    update(boundingRect());
    if (oldSize != m_image.size())
        emit sizeChanged();
}

QRectF GraphicsImageItem::boundingRect() const
{
    return m_size.bounds(m_image);
}

void GraphicsImageItem::draw(QPainter* painter, const QRectF& exposedRect)
{
    m_cache.setScale(m_size.cacheScale(viewScale()));
    if (m_image.isNull())
        return;
    const QRectF bounds = boundingRect();
    const QRectF target = QRectF(exposedRect.toAlignedRect());
    const QRectF src = m_size.sourceRect(target, bounds);
    m_cache.drawImage(painter, target, m_image, src, QStringLiteral("scaled"));
}
