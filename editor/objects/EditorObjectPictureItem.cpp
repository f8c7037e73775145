/*
 * Paints a stored picture over a rectangle, following the distortion if there is one, and reuses a
 * smooth downscaled copy between paints. Changing the picture resets the cached factors, which
 * makes paintPicture scale again. paintShadowShape runs the same paint and then recolours the
 * result.
 */
#include "editor/objects/EditorObjectPictureItem.h"

#include <QPainter>

EditorObjectPictureItem::EditorObjectPictureItem(QGraphicsItem* parent)
    : EditorObjectItem(parent)
{
}

void EditorObjectPictureItem::setPicture(const QImage& image)
{
    m_picture = image;
    // Zero factors do not match the scale of a non-empty target, so the next downscaling paint
    // replaces the old copy.
    m_cachedFactorX = 0.0;
    m_cachedFactorY = 0.0;
}

void EditorObjectPictureItem::clearPicture()
{
    m_picture = QImage();
    dropScaledPicture();
}

void EditorObjectPictureItem::dropScaledPicture()
{
    m_scaledPicture = QImage();
    m_cachedFactorX = 0.0;
    m_cachedFactorY = 0.0;
}

void EditorObjectPictureItem::paintPicture(QPainter* painter, const QRectF& rect)
{
    if (m_picture.isNull())
        return;
    bool smooth = false;
    if (isDistorted()) {
        smooth = true;
        painter->setTransform(distortionTransform(rect), true);
    } else {
        // The angle is cut to whole degrees first: 90.5 counts as a quarter turn and is drawn
        // without smoothing, 45 is smoothed.
        smooth = int(rotation()) % 90 != 0;
    }
    painter->translate(rect.center());
    const QRectF target = rect.translated(-rect.center());
    const QTransform flip = pictureFlip();
    if (!flip.isIdentity())
        painter->setTransform(flip, true);
    if (isFastMode()) {
        painter->drawImage(target, m_picture);
        return;
    }
    // Whole device pixels keep the picture sharp.
    const QPointF corner = mapToScene(boundingRect().topLeft());
    // A corner at scene x 10.3 gives a shift of 10 - 10.3 = -0.3.
    painter->translate(qRound(corner.x()) - corner.x(), qRound(corner.y()) - corner.y());
    if (target.width() >= m_picture.width() && target.height() >= m_picture.height()) {
        painter->drawImage(target, m_picture);
        return;
    }
    const double fx = target.width() / m_picture.width();
    const double fy = target.height() / m_picture.height();
    if (fx != m_cachedFactorX || fy != m_cachedFactorY || m_scaledPicture.isNull()) {
        m_cachedFactorX = fx;
        m_cachedFactorY = fy;
        m_scaledPicture = m_picture.scaled(int(target.width()), int(target.height()), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter->drawImage(target, m_scaledPicture);
}

void EditorObjectPictureItem::paintShadowShape(QPainter* painter, const QRectF& rect)
{
    if (shadowMode() != DropShadow)
        return;
    painter->save();
    paintPicture(painter, rect);
    painter->restore();
    // SourceIn keeps the alpha just painted and replaces its colour, so the picture's transparent
    // parts stay free of shadow.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->fillRect(rect, shadow().dropColor);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}
