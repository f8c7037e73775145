/*
 * Declares a scene item whose bounds and scale factors live in m_size, its pixels in m_image and
 * its scaled copies in m_cache, so all three have to stay in step.
 */
#pragma once

#include "common/graphics/GraphicsObject.h"
#include "common/graphics/ScaledImageCache.h"
#include "common/graphics/ImageItemSize.h"

#include <QImage>
#include <QSize>

// One image centred on the origin, drawn from view-scaled cached copies; previews use it.
class GraphicsImageItem : public GraphicsObject {
    Q_OBJECT
public:
    enum { Type = 110 };

    explicit GraphicsImageItem(QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }

    void setImageSize(const QSize& size);
    void setScaledImageSize(const QSize& size);
    void setImage(const QImage& image);
    QImage image() const { return m_image; }
    QSize nominalSize() const { return m_size.nominal; }
    QSize imageSize() const { return m_size.shown; }
    double scaleX() const { return m_size.scaleX; }
    double scaleY() const { return m_size.scaleY; }
    // Refers to the item's own member, so it must not be kept beyond the item's life.
    ScaledImageCache& cache() { return m_cache; }

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

signals:
    // Comes from setImage() when the pixel size differs; the two size setters do not emit it.
    void sizeChanged();

private:
    ScaledImageCache m_cache;
    ImageItemSize m_size;
    QImage m_image;
};
