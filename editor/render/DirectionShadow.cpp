/*
 * Builds directional shadows by turning the source into a larger grey canvas, running a trail
 * kernel over that canvas and, for the image forms, turning the outcome back into a picture of the
 * source's size. The canvas forms stop before the last turn and hand out the canvas itself.
 * Opacity shadows stay grey and take their falloff from a lookup table, while gradient shadows
 * become 32-bit colour. The pixel work is done by named kernels that receive their images by
 * address in a parameter map, so those images have to stay alive and in place until the kernel run
 * returns.
 */
#include "editor/render/DirectionShadow.h"

#include "common/math/Geometry.h"
#include "common/pickers/CoGradientData.h"
#include "common/pickers/Curve.h"
#include "common/pickers/Lut.h"
#include "image/DecodeLimits.h"
#include "imageworker/ImagePointer.h"
#include "imageworker/ThreadUtil.h"

#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Longest trail a canvas gets: callers pass page and object values, far below this.
const double MaximumLength = 65536.0;

double sanitizedLength(double length)
{
    // The finite test comes first because clamp passes NaN through, and converting NaN to a column
    // count is undefined. A length of -5 becomes 0 and 70000 becomes 65536.
    return std::isfinite(length) ? std::clamp(length, 0.0, MaximumLength) : 0.0;
}

// The angle within one turn, keeping its fraction so truncation matches the plain value's.
double sanitizedAngle(double angle)
{
    // fmod keeps the sign, so -450 gives -90 and 725.5 gives 5.5; the small range also keeps the
    // later conversions to int defined.
    return std::isfinite(angle) ? std::fmod(angle, 360.0) : 0.0;
}

QVariantMap turnParameters(const QImage* source, QImage* destination, const QPointF& sourcePos,
                           const QPointF& destinationPos, int angle)
{
    // Only addresses of the images go into the map, which therefore must not be used after either
    // image is gone.
    return {{QStringLiteral("src"), pointerVariant(source)},
            {QStringLiteral("dst"), pointerVariant(destination)},
            {QStringLiteral("srcPos"), sourcePos},
            {QStringLiteral("dstPos"), destinationPos},
            {QStringLiteral("angle"), angle}};
}

// A length the canvas forms draw: a number, not negative and not infinite.
bool drawableLength(double length)
{
    return std::isfinite(length) && length >= 0.0;
}

// Steps 1 to 3 of every form: the grey source turned by the angle into a blank canvas. A canvas
// above the decoders' pixel limit is refused before anything is allocated.
QImage turnedCanvas(const QImage& source, double length, double angle, DirectionShadowGeometry* geometry)
{
    *geometry = directionShadowGeometry(source.size(), length, angle);
    // The limit is tested against the canvas, not the source, since the canvas is what gets
    // allocated.
    const QSize size = geometry->canvasSize();
    if (IMG::exceedsDecodeLimit(size.width(), size.height()))
        return QImage();
    QImage canvas(size, QImage::Format_Grayscale8);
    if (canvas.isNull())
        return QImage();
    // A new QImage has undefined pixels, and the turned source need not cover the corners of its
    // bounding box.
    canvas.fill(0);
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    // The source's centre is placed on the canvas centre from the geometry; the image forms use
    // the same point as the pivot when they turn back.
    rotateImageGray(grey, canvas, QPointF(source.width() * 0.5, source.height() * 0.5), geometry->canvasCentre(),
                    int(angle));
    return canvas;
}

// A curve preset's table; a failed load leaves the default curve, the identity.
Lut presetLut(const QString& curvePath)
{
    Curve curve;
    curve.loadFile(curvePath);
    return curve.toLut(1.0);
}

QImage opacityCanvas(const QImage& source, double length, double angle, const Lut& lut,
                     DirectionShadowGeometry* geometry)
{
    QImage canvas = turnedCanvas(source, length, angle, geometry);
    if (canvas.isNull())
        return QImage();
    // The table pointer is borrowed from lut, which the caller's reference keeps alive during the
    // call.
    return applyDirectionShadow(canvas, float(length), lut.table(0));
}

QImage gradientCanvas(const QImage& source, double length, double angle, const QGradient& gradient,
                      DirectionShadowGeometry* geometry)
{
    const QImage canvas = turnedCanvas(source, length, angle, geometry);
    if (canvas.isNull())
        return QImage();
    return applyDirectionGradientShadow(canvas, float(length), gradient);
}

} // namespace

DirectionShadowGeometry directionShadowGeometry(const QSize& source, double length, double angle)
{
    // Length and angle are cleaned here as well because callers outside this code can pass raw
    // values; cleaning them twice changes nothing.
    const QSizeF box = rotatedBoundingSize(source.width(), source.height(), sanitizedAngle(angle));
    DirectionShadowGeometry g;
    // Rounding up keeps partly covered edge pixels, and two more are added to each dimension: a
    // box 70.2 wide gives 71 + 2 = 73. A length of 12.3 reserves 13 trail columns.
    g.paddedWidth = int(std::ceil(box.width())) + 2;
    g.paddedHeight = int(std::ceil(box.height())) + 2;
    g.trailColumns = int(std::ceil(sanitizedLength(length)));
    return g;
}

void rotateImage(const QImage& source, QImage& destination, const QPointF& sourcePos, const QPointF& destinationPos,
                 int angle)
{
    // The bands read a reference of their own (a caller writing its source meanwhile detaches
    // its own copy, not this one) and write a destination detached once here. The kernel samples
    // premultiplied rows: a 32-bit source is converted once here rather than by every band; other
    // depths go through for the kernel to refuse.
    const QImage copy = source.depth() == 32 && source.format() != QImage::Format_ARGB32_Premultiplied
                            ? source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            : source;
    // The reference in copy has to be taken before this call. If source and destination share
    // pixels, the detach then gives destination its own memory and leaves the old pixels to be
    // read through copy.
    destination.bits();
    ThreadUtil::runImageKernel(QStringLiteral("RotateImage"),
                               turnParameters(&copy, &destination, sourcePos, destinationPos, angle),
                               destination.height());
}

void rotateImageGray(const QImage& source, QImage& destination, const QPointF& sourcePos,
                     const QPointF& destinationPos, int angle)
{
    // This is a second reference, not a pixel copy; it makes the detach on the next line separate
    // the two images when they share data.
    const QImage copy = source;
    destination.bits();
    // The bands share out the rows in tiles as they go.
    std::atomic<int> rowTiles{0};
    QVariantMap parameters = turnParameters(&copy, &destination, sourcePos, destinationPos, angle);
    parameters.insert(QStringLiteral("rowTiles"), pointerVariant(&rowTiles));
    ThreadUtil::runImageKernel(QStringLiteral("RotateImageGray"), parameters, destination.height());
}

QImage applyDirectionShadow(const QImage& source, float length, const uchar* table)
{
    // The result takes the source's format, so a grey canvas gives a grey shadow that
    // rotateImageGray can turn back.
    QImage destination(source.size(), source.format());
    if (destination.isNull() || !table)
        return destination;
    destination.fill(0);
    const QVariantMap parameters{{QStringLiteral("src"), pointerVariant(&source)},
                                 {QStringLiteral("dst"), pointerVariant(&destination)},
                                 {QStringLiteral("length"), length},
                                 {QStringLiteral("tolerance"), 0},
                                 {QStringLiteral("lutdata"), pointerVariant(table)}};
    ThreadUtil::runImageKernel(QStringLiteral("DirectionShadow"), parameters, destination.height());
    return destination;
}

QImage applyDirectionGradientShadow(const QImage& source, float length, const QGradient& gradient)
{
    // The colours need 32 bits whatever the source's depth is, which is why the gradient result is
    // turned back by rotateImage and not by the grey variant.
    QImage destination(source.size(), QImage::Format_ARGB32);
    if (destination.isNull())
        return destination;
    // Zero is fully transparent in this format, so pixels the kernel leaves alone show nothing.
    destination.fill(0);
    const QVariantMap parameters{{QStringLiteral("src"), pointerVariant(&source)},
                                 {QStringLiteral("dst"), pointerVariant(&destination)},
                                 {QStringLiteral("length"), length},
                                 {QStringLiteral("tolerance"), 0},
                                 {QStringLiteral("gradient"), QVariant::fromValue(gradient)}};
    ThreadUtil::runImageKernel(QStringLiteral("DirectionGradientShadow"), parameters, destination.height());
    return destination;
}

QImage directionShadowCanvas(const QImage& source, double length, double angle, const QString& curvePath)
{
    // The preset is loaded on each call; a caller drawing repeatedly with one curve can keep its
    // Lut and use the other overload.
    return directionShadowCanvas(source, length, angle, presetLut(curvePath));
}

QImage directionShadowCanvas(const QImage& source, double length, double angle, const Lut& lut)
{
    // The canvas forms refuse a negative or non-finite length with a null image, while the image
    // forms draw it as length 0. A length that is merely too long is not refused but cut to the
    // maximum.
    if (source.isNull() || !drawableLength(length))
        return QImage();
    DirectionShadowGeometry geometry;
    return opacityCanvas(source, sanitizedLength(length), sanitizedAngle(angle), lut, &geometry);
}

QImage directionShadowImage(const QImage& source, double length, double angle, const QString& curvePath)
{
    if (source.isNull())
        return QImage();
    const double a = sanitizedAngle(angle);
    DirectionShadowGeometry geometry;
    const QImage canvas = opacityCanvas(source, sanitizedLength(length), a, presetLut(curvePath), &geometry);
    // The result has the source's size, so any part of the trail that falls outside that rectangle
    // after the turn back is cut off.
    QImage result(source.size(), QImage::Format_Grayscale8);
    if (canvas.isNull() || result.isNull())
        return QImage();
    result.fill(0);
    // The second turn completes the circle: an angle of 30 is followed by one of 330. The pivots
    // are those of turnedCanvas in reverse, which brings the picture back to its original place.
    rotateImageGray(canvas, result, geometry.canvasCentre(), QPointF(result.width() * 0.5, result.height() * 0.5),
                    int(360.0 - a));
    return result;
}

QImage directionGradientShadowCanvas(const QImage& source, double length, double angle, const QGradient& gradient)
{
    if (source.isNull() || !drawableLength(length))
        return QImage();
    DirectionShadowGeometry geometry;
    // The geometry is filled in by the helper but not needed here, as this form does no second
    // turn.
    return gradientCanvas(source, sanitizedLength(length), sanitizedAngle(angle), gradient, &geometry);
}

QImage directionGradientShadowImage(const QImage& source, double length, double angle, const QGradient& gradient)
{
    if (source.isNull())
        return QImage();
    const double a = sanitizedAngle(angle);
    DirectionShadowGeometry geometry;
    const QImage canvas = gradientCanvas(source, sanitizedLength(length), a, gradient, &geometry);
    if (canvas.isNull())
        return QImage();
    // Taking the canvas's format gives the turn back a 32-bit destination, and the canvas must
    // have passed its null check before its format means anything.
    QImage result(source.size(), canvas.format());
    if (result.isNull())
        return QImage();
    result.fill(0);
    // rotateImage converts the canvas to premultiplied form before sampling, so the canvas can be
    // passed in the plain ARGB32 in which the gradient kernel wrote it.
    rotateImage(canvas, result, geometry.canvasCentre(), QPointF(result.width() * 0.5, result.height() * 0.5),
                int(360.0 - a));
    return result;
}
