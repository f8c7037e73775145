#include "editor/artistic/FilterStrokesWorker.h"

#include "editor/kernels/FilterStrokesEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"

#include <algorithm>
#include <cmath>

namespace {

// A stored number kept within the page's range and rounded; what is no finite number reads as 0.
int storedInt(const QVariant& value, double low, double high)
{
    double v = value.toDouble();
    if (!std::isfinite(v))
        v = 0;
    return qRound(std::clamp(v, low, high));
}

} // namespace

FilterStrokesWorker::FilterStrokesWorker() = default;

QImage FilterStrokesWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result = source.copy();
    if (source.isNull() || result.isNull())
        return QImage();

    WeightedStepPlan plan(progressFrom, progressTo);
    plan.build({{"phase1", 10}, {"phase2", 10}});

    const int type = parameters.value(QStringLiteral("type")).toInt();
    // The engine divides by the amount: a stored 0 or less draws like the slider's lowest stop.
    const int amount = storedInt(parameters.value(QStringLiteral("amount")), 1, 100);
    const int angle = storedInt(parameters.value(QStringLiteral("angle")), 0, 360);
    const int radius = storedInt(parameters.value(QStringLiteral("radius")), 0, 100);

    FilterStrokesEngine engine;
    engine.setAngle(angle);
    engine.setSpread(float(radius) / 100.0f);
    engine.setSize(source.width(), source.height());
    engine.generate(amount, type);

    QVariantMap band{{QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(&engine))},
                     {QStringLiteral("type"), 0}};
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Strokes");
    request.setImages(source, result);
    // The row bands of the first phase split the seed list.
    request.srcWidth = 1;
    request.srcHeight = engine.seedCount();
    auto range = plan.beginStep("phase1");
    runKernelRows(&request, band, true, int(range.first), int(range.second));
    if (isCanceled())
        return result;

    band.insert(QStringLiteral("type"), 1);
    request.setImages(source, result);
    range = plan.beginStep("phase2");
    runKernelRows(&request, band, true, int(range.first), int(range.second));
    return result;
}
