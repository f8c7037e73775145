#include "editor/color/FilterCurveWorker.h"

#include "common/pickers/Curve.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <atomic>

FilterCurveWorker::FilterCurveWorker()
{
    Curve::registerMetaType();
}

Curve FilterCurveWorker::curveFrom(const QVariant& value)
{
    const int id = Curve::registerMetaType();
    if (value.userType() == id)
        return value.value<Curve>();
    QVariant converted = value;
    if (value.isValid() && converted.canConvert(id) && converted.convert(id))
        return converted.value<Curve>();
    return Curve();
}

QImage FilterCurveWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    const int amount = parameters.value(QStringLiteral("amount"), 100).toInt();
    const QImage source = premultipliedArgb(image);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return result;
    const Curve curve = curveFrom(parameters.value(QStringLiteral("curve")));
    // The table lives on this stack for the whole run; the bands only read it.
    Lut lut = curve.toLut(amount / 100.0);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lut");
    request.setImages(source, result);
    // The bands share out the rows between them as they go.
    std::atomic<int> nextRow{0};
    runKernelRows(&request,
                  {{QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void*>(&lut))},
                   {QStringLiteral("sharedRows"), QVariant::fromValue(static_cast<void*>(&nextRow))}},
                  true, progressFrom, progressTo);
    return result;
}
