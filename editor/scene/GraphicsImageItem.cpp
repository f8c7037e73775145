/*
 * Draws one image centred on the origin, measured in nominal scene units that may differ from its
 * pixels. setImageSize fixes the nominal size and resets the scale, so it has to come before
 * setScaledImageSize, which derives the scale from it.
 */
#include "scene/GraphicsImageItem.h"

#include <QPainter>

QRectF imageItemBounds(const QImage& image, const QSize& nominalSize, double scaleX, double scaleY)
{
    if (image.width() > 0 && image.height() > 0) {
        // The corner is cut to whole units while the size keeps its fraction: 301 pixels at scale
        // 2 are 150.5 wide and start at -75, not -75.25.
        const double w = image.width() / scaleX;
        const double h = image.height() / scaleY;
        return QRectF(double(int(-w / 2.0)), double(int(-h / 2.0)), w, h);
    }
    return QRectF(-(nominalSize.width() / 2), -(nominalSize.height() / 2), nominalSize.width(),
                  nominalSize.height());
}

GraphicsImageItem::GraphicsImageItem(QGraphicsItem* parent)
    : GraphicsObject(parent)
{
}

void GraphicsImageItem::setImageSize(const QSize& size)
{
    prepareGeometryChange();
    m_nominalSize = size;
    m_imageSize = size;
    m_scaleX = 1.0;
    m_scaleY = 1.0;
}

void GraphicsImageItem::setScaledImageSize(const QSize& size)
{
    prepareGeometryChange();
    m_imageSize = size;
    // Image pixels per nominal unit: a 1000 pixel wide copy of a 4000 wide picture gives 0.25, so
    // it still covers 4000 units. qMax keeps an empty nominal size from dividing by zero.
    m_scaleX = double(size.width()) / qMax(1, m_nominalSize.width());
    m_scaleY = double(size.height()) / qMax(1, m_nominalSize.height());
}

void GraphicsImageItem::setImage(const QImage& image)
{
    prepareGeometryChange();
    const QSize oldSize = m_image.size();
    m_image = image;
    m_cache.clear();
    update(boundingRect());
    if (oldSize != m_image.size())
        emit sizeChanged();
}

QRectF GraphicsImageItem::boundingRect() const
{
    return imageItemBounds(m_image, m_nominalSize, m_scaleX, m_scaleY);
}

void GraphicsImageItem::draw(QPainter* painter, const QRectF& exposedRect)
{
    const double s = qMin(m_scaleX, m_scaleY);
    // The cache scale is relative to image pixels, so the item's own scale is divided out: at
    // scale 0.25 and view scale 0.1, 1000 pixels cover 400 on screen, which is 0.4.
    m_cache.setScale(s > 0.0 ? viewScale() / s : viewScale());
    if (m_image.isNull())
        return;
    const QRectF bounds = boundingRect();
    const QRectF target = QRectF(exposedRect.toAlignedRect());
    const QRectF moved = target.translated(-bounds.topLeft());
    const QRectF src(moved.left() * m_scaleX, moved.top() * m_scaleY, moved.width() * m_scaleX,
                     moved.height() * m_scaleY);
    m_cache.drawImage(painter, target, m_image, src, QStringLiteral("scaled"));
}
