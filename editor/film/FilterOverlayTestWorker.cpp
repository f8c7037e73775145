/*
 * Builds one picture by reading, transforming, cropping, scaling and blending each listed layer in
 * turn into a private copy of the photo. The stack carries the result from one layer to the next,
 * so list order decides what covers what. A layer that cannot be read, transformed or scaled to
 * the photo's exact size is passed over and the rest still apply. Cancelling gives a null image,
 * while an empty list gives a plain copy of the converted photo.
 */
#include "editor/film/FilterOverlayTestWorker.h"

#include "editor/render/LayerPicture.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "image/DecodeLimits.h"

#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// The page sends the layers as a vector of maps; a step read back from a project or macro file
// holds them as a plain list of maps. Entries that are no map are left out.
QVector<QVariantMap> overlayLayers(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QVector<QVariantMap>>())
        return value.value<QVector<QVariantMap>>();
    // A value of neither kind leaves this list empty, and process then returns the photo
    // unchanged.
    QVector<QVariantMap> layers;
    if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList()) {
            if (item.userType() == QMetaType::QVariantMap)
                layers.append(item.toMap());
        }
    }
    return layers;
}

QVariant pointer(const void* bits)
{
    return QVariant::fromValue(const_cast<void*>(bits));
}

// Stored steps are outside input: an opacity that is not a number reads as 0.
int opacityOf(const QVariant& value)
{
    // Infinity also becomes 0, not 100. The finite test comes before the clamp because a NaN would
    // pass through std::clamp and make the cast to int undefined. 150 gives 100, and 62.9 is cut
    // to 62.
    const double v = value.toDouble();
    return int(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 100.0));
}

QTransform transformOf(const QVariant& value)
{
    // QVariant::convert changes the variant in place, so it works on a copy. A missing or
    // unconvertible value ends as the identity, which process skips.
    QVariant copy = value;
    if (value.userType() == qMetaTypeId<QTransform>() || (copy.isValid() && copy.convert(qMetaTypeId<QTransform>())))
        return copy.value<QTransform>();
    return QTransform();
}

// The transformed picture; null when the transform cannot be drawn or would make a picture
// beyond the decode limits.
QImage transformedPicture(const QImage& picture, const QTransform& transform)
{
    // The size is worked out before any pixels are allocated. The finite and 1e6 tests must
    // precede the casts to qint64, which are undefined for values out of range; the extra 1 leaves
    // room for rounding. Translation does not matter, as only width and height are tested.
    const QRectF bounds = transform.mapRect(QRectF(QPointF(0, 0), QSizeF(picture.size())));
    if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height()) || bounds.width() > 1e6 ||
        bounds.height() > 1e6 || IMG::exceedsDecodeLimit(qint64(std::ceil(bounds.width())) + 1,
                                                         qint64(std::ceil(bounds.height())) + 1))
        return QImage();
    const QImage moved = picture.transformed(transform, Qt::FastTransformation);
    if (moved.isNull())
        return QImage();
    return moved.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

FilterOverlayTestWorker::FilterOverlayTestWorker() = default;

QImage FilterOverlayTestWorker::cropToAspect(const QImage& picture, const QSize& size)
{
    const int w = picture.width(), h = picture.height();
    const int W = size.width(), H = size.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return picture;
    // The cut is taken from each side, so it is half the surplus. A 400 x 200 picture for a square
    // photo has ratio 2 against 1: cut = 200 * 1 * 0.5 = 100, leaving the middle 200 x 200. A cut
    // that would leave no pixels is skipped and the picture stays whole.
    const double ratio = double(w) / h, target = double(W) / H;
    if (ratio > target) {
        const int cut = int(h * (ratio - target) * 0.5);
        if (w - 2 * cut > 0)
            return picture.copy(cut, 0, w - 2 * cut, h);
    } else if (ratio < target) {
        const int cut = int(w * (double(h) / w - double(H) / W) * 0.5);
        if (h - 2 * cut > 0)
            return picture.copy(0, cut, w, h - 2 * cut);
    }
    return picture;
}

QImage FilterOverlayTestWorker::process(const QImage& input, const QVariantMap& parameters, int progressFrom,
                                        int progressTo)
{
    const QImage image = input.format() == QImage::Format_ARGB32_Premultiplied
                                 ? input
                                 : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QVector<QVariantMap> layers = overlayLayers(parameters.value(QStringLiteral("overlayList")));
    if (layers.isEmpty())
        return image.copy();
    // Layers are blended in place, so the stack needs its own pixels; otherwise the caller's image
    // could be drawn on.
    QImage stack = image.copy();
    if (stack.isNull())
        return image.copy();
    const bool reverse = parameters.value(QStringLiteral("reverse")).toBool();
    const QTransform transform = transformOf(parameters.value(QStringLiteral("transform")));
    const QSize size = stack.size();

    // Each layer gets an equal share of the progress range, half for scaling and half for
    // blending. With two layers over 0 .. 100, the first scales over 0 .. 25 and blends over 25 ..
    // 50.
    const double share = double(progressTo - progressFrom) / layers.size();
    for (int i = 0; i < layers.size(); ++i) {
        const QVariantMap& layer = layers.at(i);
        const double start = progressFrom + i * share;
        const int scaled = int(start + share / 2);
        const int end = int(progressFrom + (i + 1) * share);
        QImage picture = readLayerPicture(layer.value(QStringLiteral("path")).toString());
        if (!picture.isNull() && !transform.isIdentity())
            picture = transformedPicture(picture, transform);
        if (picture.isNull())
            continue;
        // Cropping comes before scaling: the scaler is given the photo's exact size, so a picture
        // of another aspect would be distorted, which is what "stretch" asks for.
        if (!layer.value(QStringLiteral("stretch")).toBool())
            picture = cropToAspect(picture, size);

        FilterScaleWorker scale;
        scale.setController(controller());
        const QImage fitted = scale.process(picture, {{QStringLiteral("size"), size}}, int(start), scaled);
        if (isCanceled())
            return QImage();
        // The kernel receives bare pixel addresses with no dimensions, so a picture of any other
        // size must not reach it. This also drops a null result.
        if (fitted.size() != size)
            continue;

        const QVariantMap blend{{QStringLiteral("blend"), layer.value(QStringLiteral("blend")).toString()},
                                {QStringLiteral("alpha"), opacityOf(layer.value(QStringLiteral("opacity")))}};
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("BlendImage");
        QVariantMap band = blend;
        // Whichever branch runs, the result lands in the stack. The test is on the list index: if
        // layer 0 was skipped, no later layer takes its place beneath the photo. In reverse, the
        // first layer's blend mode and opacity govern how the photo is laid over it.
        if (reverse && i == 0) {
            // The photo goes over the first layer, which so lies underneath it.
            request.setImages(fitted, stack);
            band.insert(QStringLiteral("image"), pointer(stack.constBits()));
        } else {
            request.setImages(stack, stack);
            // The address points into a picture local to this pass of the loop, so it must not be
            // kept beyond it.
            band.insert(QStringLiteral("image"), pointer(fitted.constBits()));
        }
        runKernelRows(&request, band, true, scaled, end);
        if (isCanceled())
            return QImage();
    }
    return stack;
}
