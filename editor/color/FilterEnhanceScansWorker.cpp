#include "editor/color/FilterEnhanceScansWorker.h"

#include "common/pickers/Lut.h"
#include "editor/filter/FilterColorWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/WeightedStepPlan.h"

#include <algorithm>
#include <cmath>

namespace {

QVariant pointer(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

int from(const std::pair<double, double>& range)
{
    return int(range.first);
}

int to(const std::pair<double, double>& range)
{
    return int(range.second);
}

// Stored maps are outside input: every number is kept to the page's 0..100 before it becomes an
// int (NaN and infinities read as 0), so window sizes and percentages stay what the page can set.
int percent(const QVariantMap& parameters, const char* key)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    return std::isfinite(v) ? int(std::clamp(v, 0.0, 100.0)) : 0;
}

} // namespace

FilterEnhanceScansWorker::FilterEnhanceScansWorker() = default;

FilterEnhanceScansWorker::~FilterEnhanceScansWorker()
{
    m_cache.clear();
}

void FilterEnhanceScansWorker::resetCache(const QVariant&)
{
    m_cache.clear();
}

bool FilterEnhanceScansWorker::runFailed() const
{
    return isCanceled() || (controller() && controller()->gpuErrors() != m_gpuErrorsAtStart);
}

QImage FilterEnhanceScansWorker::process(const QImage& input, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    m_gpuErrorsAtStart = controller() ? controller()->gpuErrors() : 0;
    switch (parameters.value(QStringLiteral("type"), 0).toInt()) {
    case 0:
        return enhanceDocument(source, parameters, false, progressFrom, progressTo);
    case 1:
        return enhanceDocument(source, parameters, true, progressFrom, progressTo);
    case 2:
        return enhanceText(source, parameters, progressFrom, progressTo);
    case 3:
        return grayScale(source, progressFrom, progressTo);
    case 5:
        return removeShadows(source, parameters, progressFrom, progressTo);
    default:
        return source.copy();
    }
}

QImage FilterEnhanceScansWorker::blendWithPattern(const QImage& source, const QImage& pattern,
                                                  const QString& blendMode, int progressFrom, int progressTo)
{
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return output;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blend");
    request.setImages(source, output);
    runKernelRows(&request, {{"pattern", pointer(&pattern)}, {"blendMode", blendMode}, {"alpha", 100}}, true,
                  progressFrom, progressTo);
    return output;
}

QImage FilterEnhanceScansWorker::invert(const QImage& image, int progressFrom, int progressTo)
{
    QImage output(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return output;
    Lut lut;
    for (int i = 0; i < 256; ++i)
        lut.red[i] = lut.green[i] = lut.blue[i] = uchar(255 - i);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lut");
    request.setImages(image, output);
    runKernelRows(&request, {{"lutRgb", pointer(&lut)}}, true, progressFrom, progressTo);
    return output;
}

QImage FilterEnhanceScansWorker::prepareBackground(const QImage& source, const QVariantMap& parameters,
                                                   int progressFrom, int progressTo)
{
    ++m_backgroundRuns;
    const int mid = progressFrom + int((progressTo - progressFrom) * 0.1);
    const QImage negative = invert(source, progressFrom, mid);
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (negative.isNull() || output.isNull())
        return QImage();
    // Eroding the negative widens the bright paper of the positive over the dark ink.
    const double kernelSize = (percent(parameters, "amount") + 10) / 10.0;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ErodeGray");
    request.setImages(negative, output);
    runKernelRows(&request, {{"kernelSize", kernelSize}}, true, mid, progressTo);
    return output;
}

QImage FilterEnhanceScansWorker::grayScale(const QImage& source, int progressFrom, int progressTo)
{
    FilterColorWorker colour;
    colour.setController(controller());
    return colour.process(source, {{"mode", "GrayScale"}}, progressFrom, progressTo);
}

QImage FilterEnhanceScansWorker::enhanceDocument(const QImage& source, const QVariantMap& parameters, bool grey,
                                                 int progressFrom, int progressTo)
{
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.append({{"prepare", 885}, {"darken", 115}, {"brighten", 116}, {"enhance", 154}, {"grayscale", 138}});
    if (!grey)
        plan.removeStep("grayscale", false);
    plan.update();
    const QVariantMap key{{"amount", percent(parameters, "amount")}};
    QImage background = m_cache.image(QStringLiteral("pre"), key, source.size());
    if (background.isNull()) {
        const auto range = plan.beginStep("prepare");
        background = prepareBackground(source, key, from(range), to(range));
        if (background.isNull())
            return QImage();
        if (!runFailed())
            m_cache.setImage(QStringLiteral("pre"), 0, key, background, source.size());
    } else {
        plan.removeStep("prepare", true);
    }
    if (isCanceled())
        return QImage();
    // Dividing by the local paper brightness whitens the paper and flattens the lighting.
    auto range = plan.beginStep("darken");
    QImage darken = blendWithPattern(source, background, QStringLiteral("colordodge"), from(range), to(range));
    range = plan.beginStep("brighten");
    const QImage brighten = blendWithPattern(source, background, QStringLiteral("vividlight"), from(range), to(range));
    if (darken.isNull() || brighten.isNull() || isCanceled())
        return QImage();
    QVariantMap band = parameters;
    band.insert(QStringLiteral("strength"), percent(parameters, "strength"));
    band.insert(QStringLiteral("shadow"), percent(parameters, "shadow"));
    band.insert(QStringLiteral("brighten"), pointer(brighten.constBits()));
    {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("EnhanceScans");
        request.setImages(source, darken);
        range = plan.beginStep("enhance");
        runKernelRows(&request, band, true, from(range), to(range));
    }
    if (!grey)
        return darken;
    range = plan.beginStep("grayscale");
    return grayScale(darken, from(range), to(range));
}

QImage FilterEnhanceScansWorker::enhanceText(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                             int progressTo)
{
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.build({{"grayscale", 149}, {"negative", 45}, {"threshold", 269}, {"negate", 51}, {"blend", 104}});
    auto range = plan.beginStep("grayscale");
    QImage grey = grayScale(source, from(range), to(range));
    if (grey.isNull() || isCanceled())
        return QImage();
    range = plan.beginStep("negative");
    const QImage negative = invert(grey, from(range), to(range));
    if (negative.isNull() || isCanceled())
        return QImage();
    {
        // Ink, bright in the negative, turns white; paper black.
        QVariantMap band = parameters;
        band.insert(QStringLiteral("radius"), 12);
        band.insert(QStringLiteral("offset"), 7);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("AdaptiveThresholdGray");
        request.setImages(negative, grey);
        range = plan.beginStep("threshold");
        runKernelRows(&request, band, true, from(range), to(range));
    }
    range = plan.beginStep("negate");
    const QImage negated = invert(grey, from(range), to(range));
    if (negated.isNull() || isCanceled())
        return QImage();
    // Lighten keeps the ink's colour under black and turns the paper white.
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blend");
    request.setImages(source, grey);
    range = plan.beginStep("blend");
    runKernelRows(&request, {{"pattern", pointer(&negated)}, {"blendMode", "lighten"}, {"alpha", 100}}, true,
                  from(range), to(range));
    return grey;
}

QImage FilterEnhanceScansWorker::removeShadows(const QImage& source, const QVariantMap&, int, int)
{
    return source.copy();
}
