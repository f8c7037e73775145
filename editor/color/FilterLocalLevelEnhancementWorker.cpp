#include "editor/color/FilterLocalLevelEnhancementWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// A stored value kept inside [low, high]; one that does not read as a finite number gives 0.
void bound(QVariantMap* parameters, const char* key, double low, double high)
{
    const auto it = parameters->find(QLatin1String(key));
    if (it == parameters->end())
        return;
    bool ok = false;
    const double v = it.value().toDouble(&ok);
    const double kept = ok && std::isfinite(v) ? std::clamp(v, low, high) : 0.0;
    if (!ok || kept != v)
        it.value() = kept;
}

} // namespace

FilterLocalLevelEnhancementWorker::FilterLocalLevelEnhancementWorker()
{
    auto* preset = new FilterWorkerPreset;
    preset->addLevel(0, QCoreApplication::translate("", "option/low"), QString());
    preset->addLevel(10, QCoreApplication::translate("", "option/mid"), QString());
    preset->addLevel(50, QCoreApplication::translate("", "option/high"), QString());
    preset->setDefaultLevel(1);
    preset->setCurrentLevel(1);
    setPreset(preset);
}

FilterLocalLevelEnhancementWorker::~FilterLocalLevelEnhancementWorker() = default;

ActionProperty FilterLocalLevelEnhancementWorker::presetProperty()
{
    ActionProperty property;
    property.insert({{QStringLiteral("threshold"), (preset() ? preset()->currentValue() : 10) / 100.0}});
    return property;
}

QImage FilterLocalLevelEnhancementWorker::process(const QImage& input, const QVariantMap& parameters,
                                                  int progressFrom, int progressTo)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // Stored actions are outside input: the window stays within the page's reach, so its
    // per-pixel sweep stays bounded, and a threshold that is not a number clips nothing.
    QVariantMap band = parameters;
    bound(&band, "radius", 0, 200);
    bound(&band, "threshold", 0, 30);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LocalLevelEnhancement");
    request.setImages(source, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}
