#include "editor/distort/FilterReplaceImageWorker.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

FilterReplaceImageWorker::FilterReplaceImageWorker() = default;

QImage FilterReplaceImageWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    const QVariant stored = parameters.value(QStringLiteral("backgroundImage"));
    // A value that is no picture converts to an empty one.
    const QImage replacement = stored.canConvert<QImage>() ? stored.value<QImage>() : QImage();
    if (replacement.isNull())
        return image.copy();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    if (type == 0)
        return replacement;

    const int W = image.width();
    const int H = image.height();
    QImage canvas(W, H, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return image.copy();
    canvas.fill(0);
    const double w = replacement.width();
    const double h = replacement.height();
    const double sx = W / w;
    const double sy = H / h;
    const double m = std::max(sx, sy);
    // The picture's centre goes onto the canvas's exact centre: the integer centre of an even
    // side would leave the last row or column transparent.
    QTransform transform;
    transform.translate(W / 2.0, H / 2.0);
    if (type == 2)
        transform.scale(sx, sy);
    else
        transform.scale(m, m);
    transform.translate(-w / 2.0, -h / 2.0);

    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::HighQualityAntialiasing);
    painter.setTransform(transform);
    painter.drawImage(QPointF(0, 0), replacement);
    painter.end();
    return canvas;
}
