/*
 * Clears an image to transparent, then paints a stored brush over it through a clip.
 */
#include "editor/render/PaintBackgroundBrush.h"

#include "common/pickers/CoBrush.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

void paintBackgroundBrush(FilterWorker*, QImage* image, const QVariantMap& parameters, const QRect& clip)
{
    if (!image || image->isNull())
        return;
    CoBrush brush;
    brush.fromString(parameters.value(QStringLiteral("backgroundBrush")).toString());
    image->fill(Qt::transparent);
    QPainter painter(image);
    // Source mode writes the fill's own alpha into the pixels instead of blending it over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QBrush fill = brush.toQBrush(QSizeF(image->size()), QSizeF());
    // Patterns, textures and gradients start from the image's centre.
    const QPoint centre = image->rect().center();
    // The fill's own transform acts first, then the move: a 101 x 51 image puts the brush origin
    // at (50, 25).
    fill.setTransform(fill.transform() * QTransform::fromTranslate(centre.x(), centre.y()));
    painter.setOpacity(qBound(0, brush.opacity(), 255) / 255.0);
    painter.setClipRect(clip, Qt::ReplaceClip);
    painter.fillRect(image->rect(), fill);
}
