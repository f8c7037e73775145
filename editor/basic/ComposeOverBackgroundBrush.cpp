/*
 * Paints the fill into a new image of the picture's size and draws the picture over it, returning
 * the picture itself when there is nothing to paint.
 */
#include "editor/basic/ComposeOverBackgroundBrush.h"

#include "common/pickers/CoBrush.h"
#include "editor/render/PaintBackgroundBrush.h"

#include <QPainter>

QImage composeOverBackgroundBrush(const QImage& image, const QVariantMap& parameters)
{
    if (image.isNull())
        return image;
    CoBrush brush;
    brush.fromString(parameters.value(QStringLiteral("backgroundBrush")).toString());
    if (brush.opacity() == 0)
        return image;
    QImage background(image.size(), QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory cannot be allocated; the picture then goes back without a
    // fill.
    if (background.isNull())
        return image;
    paintBackgroundBrush(nullptr, &background, parameters, background.rect());
    QPainter painter(&background);
    // Only the fill takes the brush's opacity; the picture over it keeps its own.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, image);
    return background;
}
