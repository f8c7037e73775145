/*
 * Paints a line pattern over a copy of a photo, leaving the drawing itself to a callback. render()
 * chooses the surface by pixel count and hands it to the callback, which can call beginFill() to
 * get a painter and a brush fitted to that surface. The reduced flag ties the two together: on a
 * smaller layer a transparent fill is painted white, and the photo is erased when render() puts
 * the layer over it. The other functions turn stored parameters into bounded numbers for the
 * drawing code.
 */
#include "editor/lines/LinePatternRender.h"

#include "common/pickers/CoBrush.h"

#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace LinePatternRender {

namespace {

bool isTransparentFill(const QVariantMap& parameters)
{
    return CoBrush(parameters.value(QStringLiteral("brush")).toString()).type() == CoBrush::Transparent;
}

// std::clamp lets a NaN through, so values are made finite before they are clamped and converted.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

QImage render(const QImage& source, const QVariantMap& parameters, qint64 fullLimit, qint64 halfLimit,
              const DrawStep& draw)
{
    const int w = source.width();
    const int h = source.height();
    if (w <= 0 || h <= 0)
        return source;
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return source;
    canvas.fill(0);
    {
        // This painter's scope has to end before draw() runs, because an image accepts one active
        // painter at a time.
        QPainter painter(&canvas);
        painter.drawImage(QRect(0, 0, w, h), source);
    }
    // Widening before the multiplication keeps the pixel count of a huge image from overflowing
    // int.
    const qint64 pixels = qint64(w) * h;
    if (pixels <= fullLimit) {
        draw(canvas, parameters, false);
        return canvas;
    }
    // At 0.5 a photo of 4001 x 3000 gets a layer of 2001 x 1500, since halves round up.
    const double scale = pixels <= halfLimit ? 0.5 : 0.25;
    // A side that would round to nothing keeps one pixel, so a thin photo still gets its pattern.
    const QSize layerSize(std::max(1, int(std::floor(w * scale + 0.5))), std::max(1, int(std::floor(h * scale + 0.5))));
    QImage layer(layerSize, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return canvas;
    layer.fill(0);
    draw(layer, parameters, true);
    QPainter painter(&canvas);
    if (isTransparentFill(parameters))
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(QRect(0, 0, w, h), layer);
    return canvas;
}

QBrush beginFill(QPainter& painter, QImage& target, const QVariantMap& parameters, bool reduced)
{
    const double w = target.width();
    const double h = target.height();
    CoBrush fill(parameters.value(QStringLiteral("brush")).toString());
    QBrush brush = fill.toQBrush(QSizeF(w, h), QSizeF());
    // The translation is the right-hand factor, so it applies after the brush's own transform and
    // puts the fill's origin in the middle of the target.
    brush.setTransform(brush.transform() * QTransform::fromTranslate(w / 2, h / 2));
    painter.begin(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setOpacity(std::clamp(fill.opacity(), 0, 255) / 255.0);
    if (fill.type() == CoBrush::Transparent) {
        if (reduced) {
            brush = QBrush(Qt::white);
            painter.setOpacity(1.0);
        } else {
            // Qt folds the opacity into a solid brush's alpha, so a fully transparent brush in
            // source-out would erase completely whatever the opacity. An opaque brush in
            // destination-out erases in proportion to coverage and opacity.
            brush = QBrush(Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        }
    }
    return brush;
}

int wholeValue(const QVariantMap& parameters, const QString& key, int low, int high)
{
    // Rounded as QVariant::toInt rounds a stored double.
    const double v = finiteOrZero(parameters.value(key).toDouble());
    // The clamp runs on doubles, before the conversion, so a stored 1e12 with a high of 100 gives
    // 100 and not an undefined int.
    return int(std::round(std::clamp(v, double(low), double(high))));
}

QPointF centre(const QVariantMap& parameters, int width, int height)
{
    // A missing entry reads as (0, 0) and so gives the top-left corner.
    const QPointF relative = parameters.value(QStringLiteral("pointparameters"))
                                 .toMap()
                                 .value(QStringLiteral("centerpos"))
                                 .toPointF();
    const double x = std::clamp(finiteOrZero(relative.x()), 0.0, 1.0);
    const double y = std::clamp(finiteOrZero(relative.y()), 0.0, 1.0);
    return QPointF(width * x, height * y);
}

double farthestCorner(const QPointF& centre, int width, int height)
{
    const QPointF p(centre.x() - width / 2, centre.y() - height / 2);
    double farthest = 0;
    for (const QPointF& corner : {QPointF(-width / 2.0, -height / 2.0), QPointF(width / 2.0, -height / 2.0),
                                  QPointF(-width / 2.0, height / 2.0), QPointF(width / 2.0, height / 2.0)})
        farthest = std::max(farthest, std::hypot(corner.x() - p.x(), corner.y() - p.y()));
    return farthest;
}

} // namespace LinePatternRender
