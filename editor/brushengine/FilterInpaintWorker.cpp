#include "editor/brushengine/FilterInpaintWorker.h"

#include "editor/brush/engines/BrushInpaintPatchEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"

#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

const QImage* maskPointer(const QVariant& value)
{
    return static_cast<const QImage*>(value.value<void*>());
}

} // namespace

FilterInpaintWorker::FilterInpaintWorker() = default;

QImage FilterInpaintWorker::process(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    const int type = parameters.value(QStringLiteral("type")).toInt();
    if (type >= 1 && type <= 3)
        return inpaintPatch(source, parameters, progressFrom, progressTo);
    return QImage();
}

int FilterInpaintWorker::antialiasRadius(int n)
{
    if (n <= 100)
        return 2;
    if (n <= 250)
        return 4;
    if (n <= 500)
        return 6;
    if (n <= 1000)
        return 8;
    if (n <= 2000)
        return 12;
    if (n <= 4000)
        return 16;
    return 20;
}

QRect FilterInpaintWorker::workRect(const QRect& stroke, const QSize& photo)
{
    const int dx = std::clamp(stroke.width(), 20, 200);
    const int dy = std::clamp(stroke.height(), 20, 200);
    return stroke.adjusted(-dx, -dy, dx, dy) & QRect(QPoint(0, 0), photo);
}

QImage FilterInpaintWorker::inpaintPatch(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    QImage result = source.copy();
    const QRect srcRect = parameters.value(QStringLiteral("srcRect")).toRect();
    const int iteration = parameters.value(QStringLiteral("iteration")).toInt();
    const bool antialias = parameters.value(QStringLiteral("antialias")).toBool();
    if (srcRect.width() <= 0 || srcRect.height() <= 0 || result.isNull())
        return result;
    const int type = parameters.value(QStringLiteral("type")).toInt();
    // Method 3 takes the mask by value; the brush tool hands every method a pointer, which
    // would otherwise leave method 3 with nothing to fill.
    const QVariant maskValue = parameters.value(QStringLiteral("maskImage"));
    QImage mask;
    if (maskValue.userType() == QMetaType::QImage)
        mask = maskValue.value<QImage>();
    else if (const QImage* pointed = maskPointer(maskValue))
        mask = *pointed;
    // The engine reads one byte a pixel over the photo's size: anything else marks nothing.
    if (mask.size() != source.size())
        return result;
    if (mask.depth() != 8)
        mask = mask.convertToFormat(QImage::Format_Alpha8);
    const QRect work = workRect(srcRect, source.size());
    if (work.isEmpty())
        return result;

    // Bands need a running controller; without one the steps are computed here.
    const bool bands = type == 2 && controller();
    std::unique_ptr<BrushInpaintPatchEngine> engine(
            new BrushInpaintPatchEngine(bands ? this : nullptr, bands ? 1 : 0));
    engine->setProgressRange(progressFrom, progressTo, this);

    QImage crop = source.copy(work);
    if (crop.format() != QImage::Format_ARGB32_Premultiplied)
        crop = crop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage output = crop.copy();
    const QImage maskCrop = mask.copy(work);
    if (crop.isNull() || output.isNull() || maskCrop.isNull())
        return result;
    engine->inpaint(crop, output, maskCrop, work, iteration);
    if (antialias) {
        const QImage soft = antialiasMask(maskCrop);
        QPainter painter(&output);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, soft);
    }
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!antialias)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(work.topLeft(), output);
    return result;
}

QImage FilterInpaintWorker::antialiasMask(const QImage& maskIn)
{
    const QImage mask = maskIn.format() == QImage::Format_Alpha8 ? maskIn
                                                                 : maskIn.convertToFormat(QImage::Format_Alpha8);
    QImage out(mask.size(), QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    out.fill(0);
    // The blur runs on the controller's bands; without one the edge stays hard.
    if (!controller())
        return mask.copy();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("BlurAlpha8");
    request.setImages(mask, out);
    const int radius = antialiasRadius(std::min(mask.width(), mask.height()));
    runKernelRowsThenColumns(&request, {{QStringLiteral("radius"), radius}}, true, 0, 0);
    {
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    int g = 255;
    for (int y = 0; y < out.height(); ++y) {
        const uchar* line = out.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            if (line[x] != 0 && line[x] < g)
                g = line[x];
        }
    }
    if (g < 255) {
        for (int y = 0; y < out.height(); ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x) {
                const int a = line[x];
                if (a > 0 && a < 255) {
                    const double t = double(a - g) / double(255 - g);
                    line[x] = uchar(int(t * t * 255.0));
                }
            }
        }
    }
    return out;
}
