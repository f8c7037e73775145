#include "editor/basic/FilterDenoiseWorker.h"

#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

FilterDenoiseWorker::FilterDenoiseWorker(int noiseType, int target)
    : m_noiseType(noiseType)
    , m_target(target)
{
}

QImage FilterDenoiseWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    const int type = parameters.contains(QStringLiteral("type")) ? parameters.value(QStringLiteral("type")).toInt()
                                                                  : m_noiseType;
    if (image.isNull())
        return image;
    if (type == DiamondMedianNoise || type == FastBilateralNoise)
        return diamondMedian(prepareSource(image), parameters, progressFrom, progressTo);
    if (type != MedianNoise)
        return image;
    const QImage source = prepareSource(image);
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return image;
    output.fill(0);
    // The window side from the amount, in single precision; a window wider than the picture
    // sees nothing more, so a wild amount stops there.
    const float amount = parameters.value(QStringLiteral("amount")).toFloat();
    const float half = std::isfinite(amount) ? amount * 0.5f : 0.0f;
    const int longest = std::max(source.width(), source.height());
    const int radius = half >= float(longest) ? longest : std::max(1, int(half));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("MedianBlur");
    request.setImages(source, output);
    runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, progressFrom, progressTo);
    return output;
}

QImage FilterDenoiseWorker::diamondMedian(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                          int progressTo)
{
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return source;
    float amount = parameters.value(QStringLiteral("amount")).toFloat();
    if (!std::isfinite(amount))
        amount = 0;
    const float radius = amount <= 50 ? (amount - 1) * 2 / 50 + 1 : (amount - 50) * 8 / 50 + 3;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HistogramBilateral");
    request.setImages(source, output);
    runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, progressFrom, progressTo);
    return output;
}

QList<FilterBatchParameter*> FilterDenoiseWorker::batchParameters()
{
    const char* key = m_target == 2 ? "filteroption/colornoisereduction" : "filteroption/luminancenoisereduction";
    return {new FilterBatchSliderParameter(QStringLiteral("amount"),
                                           QCoreApplication::translate("FilterDenoiseWorker", key), 0, 50, 100, 0)};
}

ActionProperty FilterDenoiseWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    int amount = 0;
    if (!parameters.isEmpty()) {
        if (const auto* slider = dynamic_cast<const FilterBatchSliderParameter*>(parameters.first()))
            amount = slider->value();
    }
    ActionProperty property;
    property[QStringLiteral("noiseType")] = m_noiseType;
    property[QStringLiteral("target")] = m_target;
    property[QStringLiteral("amount")] = amount;
    return property;
}
