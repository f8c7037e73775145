/*
 * Estimates temperature and green from the picked colour, prepares an engine with them and lets
 * the "WhiteBalance" kernel apply it in row bands.
 */
#include "editor/filter/FilterWhiteBalanceWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WhiteBalanceEngine.h"
#include "editor/filter/ImageUtil.h"

FilterWhiteBalanceWorker::FilterWhiteBalanceWorker() = default;

QImage FilterWhiteBalanceWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int colour = parameters.value(QStringLiteral("color")).toInt();
    // A missing "color" also reads as 0 and gives an unshared copy. Opaque black is 0xFF000000,
    // not 0, so it still goes through the estimate.
    if (colour == 0)
        return source.copy();
    const WhiteBalanceEstimate estimate = estimateTemperature(QRgb(colour));
    WhiteBalanceEngine engine;
    engine.setPreserveLuminosity(parameters.value(QStringLiteral("preserve_luminosity")).toBool());
    engine.prepare(0.0, 0.0, estimate.temperature, estimate.green, 0.5, 1.0, 1.0);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("WhiteBalance");
    request.setImages(source, result);
    // The bands get one engine on this stack by address, which works because the call waits for
    // them; prepare has to come first.
    runKernelRows(&request, {{QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(&engine))}}, true,
                  progressFrom, progressTo);
    return result;
}
