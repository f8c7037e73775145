#pragma once

#include "scene/GraphicsObject.h"
#include "graphics/ScaledImageCache.h"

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
    QSize nominalSize() const { return m_nominalSize; }
    QSize imageSize() const { return m_imageSize; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    ScaledImageCache& cache() { return m_cache; }

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

signals:
    void sizeChanged();

private:
    ScaledImageCache m_cache;
    QSize m_nominalSize;
    QSize m_imageSize;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    QImage m_image;
};

// Bounds shared by the image and compare items: the image measured in scene units when it has
// pixels, else the nominal size, centred on the origin.
QRectF imageItemBounds(const QImage& image, const QSize& nominalSize, double scaleX, double scaleY);
