/*
 * Packs, unpacks and applies a paint bucket's fill mask, with the pixel loops run as named kernels
 * in row bands. process picks one of three independent jobs by "func", and no state is kept
 * between calls. The update job prepares everything its kernel needs first: the area to redraw, a
 * cut-out of the mask around it, an optional blur and a rendered pattern. It then writes into the
 * caller's picture through a raw pointer, so that picture must outlive the call.
 */
#include "editor/brushengine/FilterBucketWorker.h"

#include "common/pickers/CoBrush.h"
#include "editor/brushengine/FilterCutoutFloodfillWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImagePointer.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Masks of any 8-bit format are read byte for byte; a 32-bit one (as a picture file gives it
// back) by its alpha.
QImage byteImage(const QImage& image)
{
    // An Alpha8 picture is returned shared, without copying its pixels.
    if (image.isNull() || image.format() == QImage::Format_Alpha8)
        return image;
    if (image.depth() != 8)
        return image.convertToFormat(QImage::Format_Alpha8);
    QImage out(image.size(), QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    // Copied row by row because scan lines may be padded; only the first width bytes of each are
    // pixels.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.scanLine(y), image.constScanLine(y), size_t(image.width()));
    return out;
}

} // namespace

FilterBucketWorker::FilterBucketWorker() = default;

FilterBucketWorker::~FilterBucketWorker() = default;

// Nothing is cached here, so there is nothing to drop.
void FilterBucketWorker::resetCache(const QVariant&) {}

QImage FilterBucketWorker::process(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    const QString func = parameters.value(QStringLiteral("func")).toString();
    if (func == QLatin1String("maskCompress"))
        return compress(source, progressFrom, progressTo);
    if (func == QLatin1String("maskRestore"))
        return restore(source, parameters.value(QStringLiteral("size")).toSize(), progressFrom, progressTo);
    if (func == QLatin1String("update"))
        return update(source, parameters, progressFrom, progressTo);
    // An unknown or absent "func" leaves the picture as it came.
    return source;
}

QImage FilterBucketWorker::compress(const QImage& image, int progressFrom, int progressTo)
{
    const QImage mask = byteImage(image);
    if (mask.isNull())
        return QImage();
    // Eight mask pixels share one byte and a started byte counts whole: a mask 10 pixels wide
    // gives rows of 2 bytes.
    QImage packed(packedWidth(mask.width()), mask.height(), QImage::Format_Alpha8);
    if (packed.isNull())
        return packed;
    packed.fill(0);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BucketCompress");
    req.setImages(mask, packed);
    runKernelRows(&req, QVariantMap(), true, progressFrom, progressTo);
    return packed;
}

QImage FilterBucketWorker::restore(const QImage& image, const QSize& size, int progressFrom, int progressTo)
{
    // The size comes with the packed mask from a stored history: only a size the packed rows
    // describe is believed, so a damaged entry cannot ask for a picture of any size.
    const QImage packed = byteImage(image);
    // The width can only be checked to the byte: packed rows of 2 bytes fit any width from 9 to
    // 16, while the height must match exactly.
    if (packed.isNull() || size.width() <= 0 || size.height() <= 0 || packed.height() != size.height()
        || packed.width() != packedWidth(size.width()))
        return QImage();
    QImage mask(size, QImage::Format_Alpha8);
    if (mask.isNull())
        return mask;
    // Preset so that a row the kernel does not reach holds 255 and not uninitialised memory.
    mask.fill(255);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BucketRestore");
    req.setImages(packed, mask);
    runKernelRows(&req, QVariantMap(), true, progressFrom, progressTo);
    return mask;
}

QImage FilterBucketWorker::update(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    // The picture comes as a bare pointer inside a QVariant; it stays the caller's and is changed
    // in place.
    auto* result = static_cast<QImage*>(qvariant_cast<void*>(parameters.value(QStringLiteral("resultImage"))));
    const QImage mask = byteImage(parameters.value(QStringLiteral("mask")).value<QImage>());
    // The kernel addresses both pictures by the source's rows.
    if (!result || result->isNull() || source.isNull() || mask.isNull() || result->size() != source.size()
        || source.depth() != 32 || result->depth() != 32)
        return result ? result->copy() : QImage();
    const int w = mask.width(), h = mask.height();
    CoBrush fill;
    fill.fromString(parameters.value(QStringLiteral("brush")).toString());

    // Patterns, textures and gradients are anchored at the picture's centre; a colour needs none.
    QImage pattern;
    // For a plain colour the pattern stays a null image, and the kernel receives the brush string
    // as well.
    if (fill.type() != CoBrush::Color) {
        pattern = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        if (pattern.isNull())
            return *result;
        pattern.fill(0);
        QBrush brush = fill.toQBrush(QSizeF(w, h), QSizeF());
        // The move is multiplied on the right, so it acts after the brush's own scaling or turning
        // and is not itself scaled or turned.
        brush.setTransform(brush.transform() * QTransform::fromTranslate(w / 2, h / 2));
        QPainter painter(&pattern);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::HighQualityAntialiasing);
        painter.fillRect(pattern.rect(), brush);
    }

    // Inclusive bounds of the area to redraw, the whole mask unless "updateRect" narrows it. The
    // offsets tell where that area begins inside the working mask.
    int x1 = 0, y1 = 0, x2 = w - 1, y2 = h - 1, xOffset = 0, yOffset = 0;
    QImage working = mask;
    const QRect rect = parameters.value(QStringLiteral("updateRect")).toRect();
    if (!rect.isNull()) {
        // The smaller edge and absolute lengths let a rectangle dragged up or to the left count as
        // well.
        const int l = std::min(rect.left(), rect.right());
        const int t = std::min(rect.top(), rect.bottom());
        x1 = std::max(l, 0);
        y1 = std::max(t, 0);
        x2 = std::min(l + std::abs(rect.width()), w - 1);
        y2 = std::min(t + std::abs(rect.height()), h - 1);
        // The cut-out is 4 pixels wider on each side, the largest radius maskBlurRadius returns,
        // so that the blur sees the real mask around the area. With x1 = 10 it starts at 6 and
        // xOffset is 4; with x1 = 2 it starts at 0 and xOffset is 2.
        const QRect work(QPoint(std::max(x1 - 4, 0), std::max(y1 - 4, 0)),
                         QPoint(std::min(x2 + 4, w - 1), std::min(y2 + 4, h - 1)));
        if (!work.isValid() || !work.intersects(source.rect()))
            return *result;
        working = mask.copy(work);
        xOffset = x1 - work.left();
        yOffset = y1 - work.top();
    }

    int updateFrom = progressFrom;
    if (parameters.value(QStringLiteral("blurMask")).toBool()) {
        QImage blurred(working.size(), QImage::Format_Alpha8);
        // If the blurred mask cannot be allocated, the fill goes on with the sharp one.
        if (!blurred.isNull()) {
            blurred.fill(0);
            // The blur takes the first 70 percent of the progress range: of 0 to 100 it gets 0 to
            // 70, and the fill the rest.
            const int blurTo = progressFrom + int((progressTo - progressFrom) * 0.7);
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("BlurAlpha8");
            req.setImages(working, blurred);
            // The radius follows the size of the whole source, not of the cut-out; otherwise a
            // partial update would be blurred less than a full one and show a seam.
            runKernelRowsThenColumns(&req,
                                     {{QStringLiteral("radius"), maskBlurRadius(source.size())},
                                      {QStringLiteral("lut"), pointerVariant(maskBlurTable().data())}},
                                     true, progressFrom, blurTo);
            // The blurred mask has the size of the cut-out, so the offsets still hold.
            working = blurred;
            updateFrom = blurTo;
        }
    }

    // A rectangle just below the picture passes the test above through its margin: with h = 100
    // and a top of 102, y1 is 102 and y2 is 99, which leaves no row to draw.
    if (y2 >= y1) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BucketUpdate");
        req.setImages(source, *result);
        // The bands run over the rows of the area, not of the picture, hence the explicit count.
        // The pattern is passed by address and lives in this function, so the kernel has to be
        // done before it returns.
        runKernelN(&req,
                   {{QStringLiteral("pattern"), pointerVariant(&pattern)},
                    {QStringLiteral("transparent"), parameters.value(QStringLiteral("transparent")).toBool()},
                    {QStringLiteral("brush"), parameters.value(QStringLiteral("brush")).toString()},
                    {QStringLiteral("blend"), parameters.value(QStringLiteral("blend")).toInt()},
                    {QStringLiteral("mask"), working},
                    {QStringLiteral("xOffset"), xOffset},
                    {QStringLiteral("yOffset"), yOffset},
                    {QStringLiteral("x1"), x1},
                    {QStringLiteral("x2"), x2},
                    {QStringLiteral("y1"), y1},
                    {QStringLiteral("y2"), y2}},
                   y2 - y1 + 1, updateFrom, progressTo);
    }
    // The caller's picture is drawn already: it is handed back shared, not copied.
    return *result;
}
