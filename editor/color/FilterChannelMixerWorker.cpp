/*
 * Runs the "ChannelMixer" kernel over the rows of a photo, passing the parameters on as they come.
 * The source is converted to premultiplied ARGB32 first if needed, so source and result share one
 * format.
 */
#include "editor/color/FilterChannelMixerWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

FilterChannelMixerWorker::FilterChannelMixerWorker() = default;

QImage FilterChannelMixerWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An empty input, or a conversion that failed, ends here with a null image.
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ChannelMixer");
    request.setImages(source, result);
    runKernelRows(&request, QVariantMap(parameters), true, from, to);
    return result;
}
