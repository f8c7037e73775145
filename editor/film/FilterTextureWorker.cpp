/*
 * Enlarges or shrinks a texture to suit the photo's size and the layer's scale, then lets the
 * "Texture" row kernel combine it with the photo into a new image. When the texture cannot be read
 * or resized, or an image cannot be allocated, the result is a copy of the photo.
 */
#include "editor/film/FilterTextureWorker.h"

#include "editor/render/LayerPicture.h"
#include "editor/filter/FilterThreadWorkerReq.h"

#include <algorithm>

FilterTextureWorker::FilterTextureWorker() = default;

QImage FilterTextureWorker::process(const QImage& input, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    const QImage image = input.format() == QImage::Format_ARGB32_Premultiplied
                                 ? input
                                 : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A missing scale reads as 0 and becomes 0.5. A NaN also ends at 0.5, because std::max keeps
    // its first argument when the comparison is false; swapping the arguments would let it
    // through.
    const double s = std::max(0.5, std::min(parameters.value(QStringLiteral("scale")).toDouble(), 10.0));
    QImage texture = readLayerPicture(parameters.value(QStringLiteral("path")).toString());
    if (texture.isNull())
        return image.copy();
    // Textures are drawn for a 720-pixel short side and grow with larger photos.
    const int m = std::min(image.width(), image.height());
    // A photo with a 1440-pixel short side at scale 1 gives 2, so a 256-pixel texture becomes 512.
    // Smaller photos do not shrink the texture.
    const double v = (m <= 720 ? 1.0 : m / 720.0) * s;
    if (v != 1.0) {
        const int w = std::max(1, qRound(texture.width() * v));
        const int h = std::max(1, qRound(texture.height() * v));
        // The product is taken in 64 bits so that it cannot overflow int. The limit is 268435456
        // pixels, and 16384 x 16384 just passes.
        if (qint64(w) * h > qint64(1) << 28)
            return image.copy();
        texture = texture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (texture.isNull())
            return image.copy();
    }
    QImage output(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return image.copy();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Texture");
    request.setImages(image, output);
    runKernelRows(&request,
                  {{"amount", parameters.value(QStringLiteral("amount"))},
                   {"base", parameters.value(QStringLiteral("base"))},
                   {"image", QVariant::fromValue(static_cast<void*>(&texture))}},
                  true, progressFrom, progressTo);
    return output;
}
