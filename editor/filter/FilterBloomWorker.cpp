/*
 * Builds a glow in up to three passes over one result image: a blur, a contrast lift through a Lut
 * and a blend with the untouched source. process clamps its settings, then gives each pass the
 * next slice of the progress range. The settings come from the preset level, which the batch page
 * reaches through one preset parameter.
 */
#include "editor/filter/FilterBloomWorker.h"

#include "common/pickers/Lut.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <QCoreApplication>

#include <algorithm>

// At radius 50 a 1920 x 1080 picture gives 1080 / 960 * 36 * 50 / 100 = 20.25.
double bloomRadius(int width, int height, int radius)
{
    return std::min(width, height) / 960.0 * 36.0 * radius / 100.0;
}

FilterBloomWorker::FilterBloomWorker()
{
    setPreset(FilterWorkerPreset::lowMidHigh());
}

QImage FilterBloomWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    // Stored values are outside input: a wild blur radius overflows the blur's kernel size and
    // allocates without bound, so each value stops at the page's range.
    const auto limited = [&parameters](const char* key) {
        // Read as 64 bits so that a value beyond int is clamped before it is narrowed; a missing
        // key counts as 0.
        return int(std::clamp<qint64>(parameters.value(QLatin1String(key)).toLongLong(), 0, 100));
    };
    const int radius = limited("radius");
    const int contrast = limited("contrast");
    const int alpha = limited("alpha");
    // The blur takes two shares, the contrast and the blend one each. With both on, 0 to 100
    // splits into blur 0-50, Lut 50-75 and blend 75-100; the blend ends at progressTo, so it also
    // absorbs the division's remainder.
    const int step = (progressTo - progressFrom) / ((contrast > 0 ? 1 : 0) + (radius < 1 ? 1 : 3));
    int p = progressFrom;

    QImage result;
    if (radius < 1) {
        // A deep copy, because the later passes write into result while the blend still reads
        // source.
        result = source.copy();
    } else {
        result = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        runBlurKernel(source, result, bloomRadius(source.width(), source.height(), radius), p, p + 2 * step);
        p += 2 * step;
    }
    if (contrast > 0) {
        Lut lut;
        lut.setBrightnessContrast(0, std::min(contrast, 100));
        FilterThreadWorkerReq raise;
        raise.name = QStringLiteral("Lut");
        raise.setImages(result, result);
        // The kernel receives only the address of lut, so the table must stay alive until the rows
        // are done.
        runKernelRows(&raise, {{QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void*>(&lut))}}, true, p,
                      p + step);
        p += step;
    }
    FilterThreadWorkerReq blend;
    blend.name = QStringLiteral("BlendBloom");
    blend.setImages(source, result);
    runKernelRows(&blend,
                  {{QStringLiteral("blendMode"), parameters.value(QStringLiteral("blendMode"))},
                   {QStringLiteral("alpha"), alpha}},
                  true, p, progressTo);
    return result;
}

ActionProperty FilterBloomWorker::presetProperty()
{
    static const int radii[3] = {25, 50, 75};
    static const int alphas[3] = {40, 50, 60};
    // Without a preset the middle entries apply: radius 50, alpha 50. The level indexes both
    // arrays, so it must stay within 0 to 2.
    const int level = preset() ? preset()->currentLevel() : 1;
    ActionProperty property;
    property.insert({{QStringLiteral("blendMode"), ColorUtil::blendModeName(ColorUtil::Screen)},
                     {QStringLiteral("radius"), radii[level]},
                     {QStringLiteral("alpha"), alphas[level]},
                     {QStringLiteral("contrast"), 50}});
    return property;
}

QList<FilterBatchParameter*> FilterBloomWorker::batchParameters()
{
    return {presetBatchParameter(QCoreApplication::translate("", "filter/bloom"))};
}

ActionProperty FilterBloomWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    return presetFromBatchParameters(parameters);
}
