#include "editor/color/FilterLevelWorker.h"

#include "editor/color/Level.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <atomic>

FilterLevelWorker::FilterLevelWorker()
{
    Level::registerMetaType();
}

Level FilterLevelWorker::levelFrom(const QVariant& value)
{
    const int id = Level::registerMetaType();
    if (value.userType() == id)
        return value.value<Level>();
    QVariant converted = value;
    if (value.isValid() && converted.canConvert(id) && converted.convert(id))
        return converted.value<Level>();
    return Level();
}

QImage FilterLevelWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    const QImage source = premultipliedArgb(image);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return result;
    Lut lut = levelFrom(parameters.value(QStringLiteral("level"))).toLut();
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
