#include "editor/brushengine/FilterCutoutBrushWorker.h"

#include "editor/brushengine/FilterCutoutFloodfillWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"

#include <QPainter>
#include <QRect>

#include <cstring>

FilterCutoutBrushWorker::FilterCutoutBrushWorker() = default;

FilterCutoutBrushWorker::~FilterCutoutBrushWorker() = default;

// The sharp mask arrives as the Alpha8 image it is; the common preparation would make it colour.
QImage FilterCutoutBrushWorker::prepareSource(const QImage& source)
{
    return source;
}

void FilterCutoutBrushWorker::resetCache(const QVariant&) {}

QImage FilterCutoutBrushWorker::process(const QImage& image, const QVariantMap& request, int progressFrom,
                                        int progressTo)
{
    if (image.isNull())
        return QImage();
    // The blur kernel reads one byte per pixel.
    const QImage source = image.format() == QImage::Format_Alpha8 ? image : image.convertToFormat(QImage::Format_Alpha8);
    const int d = maskBlurRadius(source.size());
    const QRect maskRect = request.value(QStringLiteral("maskRect")).toRect();
    const QRect whole = source.rect();
    // The outer margin feeds the blur with the unchanged mask around the stroke; only the inner
    // one, where the blur can differ from before, is written back.
    const QRect input = maskRect.adjusted(-2 * d, -2 * d, 2 * d, 2 * d) & whole;
    const QRect output = maskRect.adjusted(-d, -d, d, d) & whole;
    auto* target = static_cast<QImage*>(qvariant_cast<void*>(request.value(QStringLiteral("blurImage"))));
    // A missing rectangle is no change; grown, the null rectangle would reach into the corner.
    if (maskRect.isEmpty() || input.isEmpty() || output.isEmpty() || !target || target->isNull())
        return QImage();
    // Without band threads no kernel runs: nothing is written.
    if (!controller())
        return QImage();

    // The kernel writes every pixel of the area; it reads the area where it lies in the mask.
    QImage blurred(input.size(), QImage::Format_Alpha8);
    if (blurred.isNull())
        return QImage();
    FilterThreadWorkerReq kernel;
    kernel.name = QStringLiteral("BlurAlpha8");
    kernel.setImages(source, blurred);
    kernel.srcBits = source.constBits() + qsizetype(input.y()) * source.bytesPerLine() + input.x();
    kernel.srcWidth = input.width();
    kernel.srcHeight = input.height();
    runKernelRowsThenColumns(&kernel,
                             {{QStringLiteral("radius"), d},
                              {QStringLiteral("lut"), QVariant::fromValue(static_cast<void*>(
                                                              const_cast<uchar*>(maskBlurTable().data())))}},
                             true, progressFrom, progressTo);
    if (isCanceled())
        return QImage();

    const QPoint from = output.topLeft() - input.topLeft();
    if (target->format() == QImage::Format_Alpha8 && target->rect().contains(output)) {
        // Byte rows: copied as they are.
        for (int y = 0; y < output.height(); ++y)
            std::memcpy(target->scanLine(output.top() + y) + output.left(),
                        blurred.constScanLine(from.y() + y) + from.x(), size_t(output.width()));
        return QImage();
    }
    QPainter painter(target);
    if (!painter.isActive())
        return QImage();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(output.topLeft(), blurred, QRect(from, output.size()));
    return QImage();
}
