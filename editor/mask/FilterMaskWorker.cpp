/*
 * Mixes a filter's result with its unfiltered source through a mask. Both entry points take the
 * source picture and the mask description from their variant maps and meet in blendThroughMask,
 * which brings the pictures to one format and size, puts the mask into the output's alpha and runs
 * the MaskBlend kernel over it. They differ in how the kernel is run: process uses the filter
 * worker's own row runner with a progress range, applyMask goes through ThreadUtil.
 */
#include "editor/mask/FilterMaskWorker.h"

#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/MaskSource.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImageAllocation.h"
#include "imageworker/ImagePointer.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>

#include <memory>

namespace {

QImage imageValue(const QVariant& value)
{
    if (value.userType() == QMetaType::QImage)
        return value.value<QImage>();
    // A variant that cannot convert, such as the invalid one of a missing key, ends here as a null
    // image.
    return qvariant_cast<QImage>(value);
}

// The mixing needs every picture in premultiplied ARGB32 and of one size.
QImage asPremultiplied(const QImage& image)
{
    // Returned as it is, the image shares its pixels with the caller's; only another format costs
    // a conversion.
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A page hands over its MaskSource record; other callers a picture's address.
const QImage* sourceOf(const QVariant& value)
{
    if (const QImage* source = maskSourceImage(value))
        return source;
    return imagePointerValue(value);
}

} // namespace

FilterMaskWorker::FilterMaskWorker() = default;

QImage FilterMaskWorker::process(const QImage& filtered, const QVariantMap& parameters, int progressFrom,
                                 int progressTo)
{
    // The source sits beside the description in the map, not inside it.
    const QImage* source = sourceOf(parameters.value(QStringLiteral("sourceImagePtr")));
    if (!source)
        return filtered;
    const QVariantMap description = parameters.value(QStringLiteral("parameters")).toMap();
    return blendThroughMask(*source, filtered, description, progressFrom, progressTo, false);
}

QImage FilterMaskWorker::applyMask(const QImage& filtered, const QVariant& maskMap)
{
    const QVariantMap map = maskMap.toMap();
    const QImage* source = sourceOf(map.value(QStringLiteral("sourceImagePtr")));
    if (!source)
        return filtered;
    const QVariantMap description = map.value(QStringLiteral("parameters")).toMap();
    // The zeros are placeholders, since the image worker branch does not read the progress range.
    return blendThroughMask(*source, filtered, description, 0, 0, true);
}

QImage FilterMaskWorker::blendThroughMask(const QImage& sourceImage, const QImage& filteredImage,
                                          const QVariantMap& description, int progressFrom, int progressTo,
                                          bool onImageWorker)
{
    // A pointer can be set and still lead to an empty image, which has no size to bring the other
    // pictures to.
    if (sourceImage.isNull())
        return filteredImage;
    const QImage source = asPremultiplied(sourceImage);
    QImage filtered = asPremultiplied(filteredImage);
    // A filter result of another size cannot be mixed pixel by pixel; it is drawn to the source's
    // size rather than read past its end.
    if (filtered.size() != source.size())
        filtered = filtered.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const QString mode = description.value(QStringLiteral("mode")).toString();
    const QVariantMap shape = description.value(QStringLiteral("shapeParameters")).toMap();
    const QImage bitmap = imageValue(description.value(QStringLiteral("bitmapImage")));

    auto context = std::make_unique<EditorMaskContext>();
    context->setSize(source.size());
    context->setSourceImage(source);
    context->setBitmap(bitmap);
    context->setMode(mode);

    // The output holds the mask in its alpha channel until the kernel overwrites it.
    QImage output = newWorkImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    // If the work image cannot be had, the filter's result goes back unmasked, in its own size and
    // format.
    if (output.isNull())
        return filteredImage;
    context->setShapeParameters(shape);
    // A brush mask of the picture's size is copied in without the painter's cleared pass.
    if (!context->writeWholeMask(&output)) {
        // Starting from zero, pixels that renderMask leaves untouched count as transparent mask
        // and keep the source.
        output.fill(0);
        QPainter painter(&output);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        const QRectF whole(0, 0, source.width(), source.height());
        context->renderMask(&painter, QSizeF(source.size()), whole, whole);
    }

    if (onImageWorker) {
        // Copies keep the pixels alive until the kernel has returned.
        const QImage sourceCopy = source;
        const QImage filteredCopy = filtered;
        // Here all three pictures travel by address in the map; the other branch gives source and
        // output to the request and passes only the filtered picture this way.
        const QVariantMap parameters{
                {QStringLiteral("width"), source.width()},
                {QStringLiteral("height"), source.height()},
                {QStringLiteral("src"), imagePointerVariant(&sourceCopy)},
                {QStringLiteral("dst"), imagePointerVariant(&output)},
                {QStringLiteral("filterImagePtr"), imagePointerVariant(&filteredCopy)},
        };
        ThreadUtil::runImageKernel(QStringLiteral("MaskBlend"), parameters, source.height());
    } else {
        // The parameters carry this local's address, so it has to stay in scope until
        // runKernelRows is done.
        const QImage filteredCopy = filtered;
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MaskBlend");
        request.setImages(source, output);
        const QVariantMap parameters{
                {QStringLiteral("inverted"), false},
                {QStringLiteral("filterImagePtr"), imagePointerVariant(&filteredCopy)},
        };
        runKernelRows(&request, parameters, true, progressFrom, progressTo);
    }
    // The result has the source's size whatever the filter delivered: a 2000x1500 result for a
    // 4000x3000 source was scaled up and returns as 4000x3000.
    return output;
}
