#include "editor/workers/FilterLensblurWorker.h"

#include "editor/workers/FilterRadiusPreset.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <algorithm>
#include <cmath>

FilterLensblurWorker::FilterLensblurWorker()
{
    setPreset(makeRadiusPreset());
}

QImage FilterLensblurWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                     int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    // The kernel takes whole pixels; a fractional radius rounds.
    const double wanted = parameters.value(QStringLiteral("radius")).toDouble();
    // Only pixels inside the picture count, so a disc wider than the picture's width plus height
    // averages the same; a stored wild radius stops there instead of sizing the kernel's tables.
    const double limit = double(source.width()) + source.height();
    const int radius = std::isfinite(wanted) ? int(std::lround(std::min(wanted, limit))) : 0;
    if (radius < 1)
        return source.copy();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LensBlur");
    request.setImages(source, result);
    runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, progressFrom, progressTo);
    return result;
}

ActionProperty FilterLensblurWorker::presetProperty()
{
    return radiusPresetProperty(preset());
}
