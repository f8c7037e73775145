/*
 * Turns a photo into an opaque grey drawing of its edges. process() owns an array with one angle
 * per pixel, which sobelMagnitude() fills and suppressNonMaxima() reads, so the two must run in
 * that order on images of equal size. combineEdges() then needs both the magnitude and its thinned
 * copy. The stages up to the Sobel step run as kernels with progress; the last two are plain loops
 * that report none. A failed allocation ends the run with a null image.
 */
#include "editor/artistic/FilterCannyEdgeWorker.h"

#include "editor/filter/ColorMatrix.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// A stored amount as the kernels read it: rounded; NaN and infinities read as 0, and values far
// past any strength are bounded before the conversion.
int storedAmount(const QVariant& value)
{
    // A missing or non-numeric value gives 0 here, which process() replaces by its default.
    const double v = value.toDouble();
    return std::isfinite(v) ? qRound(std::clamp(v, -1e6, 1e6)) : 0;
}

inline int red(quint32 p)
{
    return int((p >> 16) & 0xff);
}

// Expects v within 0 to 255; a larger value would spill into the neighbouring channel.
inline quint32 grey(int v)
{
    return 0xff000000u | quint32(v) << 16 | quint32(v) << 8 | quint32(v);
}

} // namespace

FilterCannyEdgeWorker::FilterCannyEdgeWorker() = default;

QImage FilterCannyEdgeWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    int amount = storedAmount(parameters.value(QStringLiteral("amount")));
    // Anything that rounds to 0, such as 0.4, counts as unset and becomes 9. Negative amounts pass
    // through.
    if (amount == 0)
        amount = 9;
    // For 0 to 100 the span is 101, so grey ends at 10, the blur at 60 and Sobel at 70.
    const int span = progressTo - progressFrom + 1;
    const int s10 = int(span * 0.1), s50 = int(span * 0.5);

    QImage greyImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (greyImage.isNull())
        return QImage();
    ColorMatrix matrix;
    matrix.setGrayscale();
    FilterThreadWorkerReq toGrey;
    toGrey.name = QStringLiteral("ColorMatrix");
    toGrey.setImages(source, greyImage);
    runKernelRows(&toGrey, {{QStringLiteral("matrix"), QVariant::fromValue(matrix)}}, true, progressFrom,
                  progressFrom + s10);

    const int blurEnd = progressFrom + s10 + s50;
    QImage scratch;
    FilterThreadWorkerReq blur;
    blur.name = QStringLiteral("BlurGray");
    // Source and target are the same picture. The kernel gets the address of scratch, which
    // therefore has to outlive the call.
    blur.setImages(greyImage, greyImage);
    runKernelRowsThenColumns(&blur,
                             {{QStringLiteral("radius"), 3.0}, {QStringLiteral("tempImage"), pointerVariant(&scratch)}},
                             true, progressFrom + s10, blurEnd);

    const size_t count = size_t(source.width()) * size_t(source.height());
    // An 8000 x 6000 photo needs 192 million bytes here, so failure is met with a null result
    // instead of an exception. The parentheses zero the array.
    const std::unique_ptr<float[]> angles(new (std::nothrow) float[count]());
    if (!angles)
        return QImage();
    const QImage magnitude = sobelMagnitude(greyImage, angles.get(), amount, blurEnd, blurEnd + s10);
    // A cancelled run, or one the controller redoes after a failed GPU step, is thrown away.
    if (magnitude.isNull() || isCanceled())
        return QImage();
    const QImage thinned = suppressNonMaxima(magnitude, angles.get());
    if (thinned.isNull())
        return QImage();
    return combineEdges(magnitude, thinned, parameters.value(QStringLiteral("reverse")).toBool());
}

QImage FilterCannyEdgeWorker::sobelMagnitude(const QImage& grey, float* angles, int amount, int progressFrom,
                                             int progressTo)
{
    QImage magnitude(grey.size(), QImage::Format_ARGB32_Premultiplied);
    if (magnitude.isNull())
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("SobelEdgeGray");
    request.setImages(grey, magnitude);
    // "reverse" is fixed here, since suppression needs edges brighter than their surroundings; the
    // user's choice is applied only in combineEdges().
    runKernelRows(&request,
                  {{QStringLiteral("reverse"), true},
                   {QStringLiteral("amount"), amount},
                   {QStringLiteral("anglemap"), pointerVariant(angles)}},
                  true, progressFrom, progressTo);
    return magnitude;
}

QImage FilterCannyEdgeWorker::suppressNonMaxima(const QImage& magnitude, const float* angles)
{
    const int w = magnitude.width(), h = magnitude.height();
    QImage thinned(magnitude.size(), QImage::Format_ARGB32_Premultiplied);
    if (thinned.isNull() || !angles)
        return QImage();
    // Coordinates outside the picture are moved to the nearest edge pixel, so a border pixel may
    // be compared with itself, which it passes.
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return red(reinterpret_cast<const quint32*>(magnitude.constScanLine(y))[x]);
    };
    for (int y = 0; y < h; ++y) {
        // The angles are packed with w per row, without the padding scan lines may have.
        const float* rowAngles = angles + qsizetype(y) * w;
        auto* out = reinterpret_cast<quint32*>(thinned.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float theta = rowAngles[x];
            // The two neighbours across the edge, along the gradient.
            int dx1, dy1;
            // Sorts the direction into four 45 degree bins; near 0 and 180 the pixels above and
            // below are compared. At 45 degrees it is the upper right and the lower left.
            if (theta < 22.5f || theta > 157.5f) {
                dx1 = 0;
                dy1 = -1;
            } else if (theta < 67.5f) {
                dx1 = 1;
                dy1 = -1;
            } else if (theta <= 112.5f) {
                dx1 = -1;
                dy1 = 0;
            } else {
                dx1 = -1;
                dy1 = -1;
            }
            const int c = at(x, y);
            // Ties count as a ridge. With a strict comparison an edge two equal pixels wide would
            // vanish entirely.
            const bool ridge = c >= at(x + dx1, y + dy1) && c >= at(x - dx1, y - dy1);
            out[x] = grey(ridge ? c : 0);
        }
    }
    return thinned;
}

QImage FilterCannyEdgeWorker::combineEdges(const QImage& magnitude, const QImage& thinned, bool reverse)
{
    QImage result(magnitude.size(), QImage::Format_ARGB32_Premultiplied);
    // The loop uses the width and height of magnitude for both pictures, so a smaller thinned one
    // would be read out of bounds.
    if (result.isNull() || thinned.size() != magnitude.size())
        return QImage();
    for (int y = 0; y < magnitude.height(); ++y) {
        const auto* m = reinterpret_cast<const quint32*>(magnitude.constScanLine(y));
        const auto* n = reinterpret_cast<const quint32*>(thinned.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < magnitude.width(); ++x) {
            // A magnitude of 40 on a ridge becomes 190 and is drawn as 65; off the ridge it stays
            // 40 and is drawn as 215. On a ridge, 120 would reach 270 and is held at 255, which is
            // black.
            const int v = std::clamp(red(m[x]) + (red(n[x]) > 8 ? 150 : 0), 0, 255);
            out[x] = grey(reverse ? v : 255 - v);
        }
    }
    return result;
}
