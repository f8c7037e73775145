/*
 * Paints a stored brush over a transparent layer as large as the picture, then has the "Blend"
 * kernel mix that layer into a new result image. Stored numbers are brought into range first, and
 * whenever there is nothing to lay down or an image cannot be had, the caller gets its input back
 * unchanged.
 */
#include "editor/color/FilterFillPatternWorker.h"

#include "common/pickers/CoBrush.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The page's scale slider runs over 50..200 percent; a stored scale outside it (or not a
// number) would ask for tiles of one pixel or of thousands.
constexpr double MinScale = 0.5;
constexpr double MaxScale = 2.0;

int storedPercent(const QVariant& value)
{
    // The cast drops the fraction: 250 gives 100, 0.9 gives 0 and so no fill, and a value that is
    // not finite also gives 0.
    const double v = value.toDouble();
    return std::isfinite(v) ? int(std::clamp(v, 0.0, 100.0)) : 0;
}

} // namespace

FilterFillPatternWorker::FilterFillPatternWorker() = default;

QImage FilterFillPatternWorker::patternLayer(const QString& brushText, const QSize& size)
{
    CoBrush brush;
    brush.fromString(brushText);
    const double scale = brush.patternScale();
    brush.setPatternScale(std::isfinite(scale) ? std::clamp(scale, MinScale, MaxScale) : MinScale);
    // The shift below is multiplied on after the brush's own transform, so the pattern scale does
    // not stretch it: a 101 by 75 picture shifts the tiles by 50 and 37.
    QBrush fill = brush.toQBrush(QSizeF(size));
    // Tiled from the picture's centre, in whole pixels.
    fill.setTransform(fill.transform() * QTransform::fromTranslate(size.width() / 2, size.height() / 2));
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return QImage();
    // A new QImage holds uninitialised pixels, so they are cleared before painting.
    layer.fill(0);
    QPainter painter(&layer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::HighQualityAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(layer.rect(), fill);
    painter.end();
    return layer;
}

QImage FilterFillPatternWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                        int progressTo)
{
    const int alpha = storedPercent(parameters.value(QStringLiteral("alpha")));
    const QString pattern = parameters.value(QStringLiteral("pattern")).toString();
    if (alpha == 0 || pattern.isEmpty())
        return image;
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return image;
    QImage layer = patternLayer(pattern, source.size());
    if (layer.isNull())
        return image;
    // The kernel receives a raw pointer in place of the brush text, so the layer has to outlive
    // runKernelRows.
    QVariantMap band = parameters;
    band.insert(QStringLiteral("pattern"), QVariant::fromValue(static_cast<void*>(&layer)));
    band.insert(QStringLiteral("blendMode"), parameters.value(QStringLiteral("blend")));
    band.insert(QStringLiteral("alpha"), alpha);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blend");
    request.setImages(source, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}
