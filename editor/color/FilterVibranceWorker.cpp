/*
 * Offers ten preset strengths and runs the kernel with a single amount. The preset reaches process
 * only through the parameters: presetProperty turns the current level into an "amount", and
 * process reads that key without looking at the preset itself.
 */
#include "editor/color/FilterVibranceWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

FilterVibranceWorker::FilterVibranceWorker()
{
    auto* preset = new FilterWorkerPreset;
    for (int value = 10; value <= 100; value += 10)
        preset->addLevel(value, QStringLiteral("%1").arg(value), QStringLiteral("%1%").arg(value));
    // Levels count from 0, so level 5 is the sixth, 60. presetProperty falls back on the same 60
    // when there is no preset; change the two together.
    preset->setDefaultLevel(5);
    setPreset(preset);
}

ActionProperty FilterVibranceWorker::presetProperty()
{
    ActionProperty property;
    property[QStringLiteral("amount")] = preset() ? preset()->currentValue() : 60;
    return property;
}

QImage FilterVibranceWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Stops a null input or a failed conversion before a result is allocated.
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // Only the amount goes to the kernel; a missing one stays invalid and reads as 0 there.
    const QVariantMap kernelParameters{{QStringLiteral("amount"), parameters.value(QStringLiteral("amount"))}};
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Vibrance");
    request.setImages(source, result);
    runKernelRows(&request, kernelParameters, true, from, to);
    return result;
}
