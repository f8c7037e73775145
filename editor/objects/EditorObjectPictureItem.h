#pragma once

#include "editor/objects/EditorObjectItem.h"

#include <QImage>
#include <QTransform>

// An object showing a picture its engine renders on the filter threads. The picture is drawn
// over the object's rectangle, through its distortion, from a smooth downscaled copy kept
// until the picture or the scale changes.
class EditorObjectPictureItem : public EditorObjectItem {
    Q_OBJECT
public:
    explicit EditorObjectPictureItem(QGraphicsItem* parent = nullptr);

    QImage picture() const { return m_picture; }

protected:
    // A newly rendered picture; its scaled copy is made again at the next paint.
    void setPicture(const QImage& image);
    // Drops the picture and its scaled copy.
    void clearPicture();
    // Drops the scaled copy only.
    void dropScaledPicture();
    // Drawn around the rectangle's centre after the distortion.
    virtual QTransform pictureFlip() const { return QTransform(); }
    void paintPicture(QPainter* painter, const QRectF& rect);
    void paintShadowShape(QPainter* painter, const QRectF& rect) override;

private:
    QImage m_picture;
    QImage m_scaledPicture;
    double m_cachedFactorX = 0.0;
    double m_cachedFactorY = 0.0;
};
