/*
 * Settles a cell width from the parameters, builds a screen engine for it and runs the "Newsprint"
 * kernel over the picture's rows with that engine.
 */
#include "editor/workers/FilterNewsprintWorker.h"

#include "editor/kernels/FilterNewsprintEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Reads a finite number; text that does not parse, NaN and infinities become 0, which process
// treats as no explicit width.
double number(const QVariant& value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

FilterNewsprintWorker::FilterNewsprintWorker() = default;

QImage FilterNewsprintWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int w = source.width(), h = source.height();
    // The engine bounds the cell itself; the clamp keeps the conversion to int defined.
    int cellWidth = int(std::clamp(number(parameters.value(QStringLiteral("cellWidth"))), -1e6, 1e6));
    if (cellWidth == 0 && parameters.contains(QStringLiteral("cellWidthAmount"))) {
        const double amount = std::clamp(number(parameters.value(QStringLiteral("cellWidthAmount"))), 0.0, 100.0);
        // The amount maps to 2 to 12 pixels on a picture whose shorter side is 720, and scales
        // with that side: an amount of 50 at 1440 gives 7 * 1440 / 720 = 14.
        cellWidth = int((amount * 10.0 / 100 + 2.0) * std::min(w, h) / 720);
    }
    auto engine = std::make_unique<FilterNewsprintEngine>(cellWidth, 2);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Newsprint");
    request.setImages(source, result);
    // The kernel gets the engine as an untyped pointer, so the unique_ptr above has to hold it
    // until this call returns.
    runKernelRows(&request, {{QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(engine.get()))}}, true,
                  progressFrom, progressTo);
    return result;
}
