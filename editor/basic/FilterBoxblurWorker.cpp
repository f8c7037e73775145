#include "editor/basic/FilterBoxblurWorker.h"

#include "editor/workers/FilterRadiusPreset.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <algorithm>

FilterBoxblurWorker::FilterBoxblurWorker()
{
    setPreset(makeRadiusPreset());
}

QImage FilterBoxblurWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    QImage buffer(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || buffer.isNull())
        return QImage();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("BoxBlur");
    request.setImages(source, result);
    // A stored radius is outside input: the kernel keeps a table of 2r + 1 entries, so a wild one
    // would allocate without bound. Beyond the longer side the window is nearly all edge pixels.
    const qint64 wanted = parameters.value(QStringLiteral("radius")).toLongLong();
    const int radius = int(std::min<qint64>(wanted, std::max(source.width(), source.height())));
    const QVariantMap band{{QStringLiteral("radius"), radius},
                           {QStringLiteral("buf"), QVariant::fromValue(static_cast<void*>(buffer.bits()))}};
    runKernelRowsThenColumns(&request, band, true, progressFrom, progressTo);
    return result;
}

ActionProperty FilterBoxblurWorker::presetProperty()
{
    return radiusPresetProperty(preset());
}
