/*
 * Cuts a picture at a given level, at a level computed from its histogram, or by comparing it with
 * a blurred copy of itself. process plans the weighted progress steps, takes a grey intermediate
 * image from the cache or from prepareGray when one is needed, and passes it to adaptiveThreshold
 * or to the plain threshold kernel. The cache lookup is given the blur, the median flag and the
 * size, not the pixels, so resetCache must run when the picture changes but its size does not.
 */
#include "editor/workers/FilterThresholdWorker.h"

#include "common/pickers/Lut.h"
#include "editor/filter/ColorMatrix.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/Histogram.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>

namespace {

// Stored maps may hold anything: NaN and infinities read as 0, huge values are bounded.
double realValue(const QVariantMap& parameters, const char* key)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0;
}

int intValue(const QVariantMap& parameters, const char* key)
{
    // The bound of a million keeps the cast inside int. It cuts toward zero, so -1.9 becomes -1,
    // which process reads as a request to compute the level.
    return int(realValue(parameters, key));
}

// A blur far wider than any photo only costs memory in the kernel's padding.
constexpr double kBlurRadiusLimit = 65536;

double blurRadius(const QSize& size, double scale)
{
    // The scale is the radius for a shorter side of 960 pixels: 21 on a 1920 x 1080 picture
    // becomes 23.625.
    return std::min(kBlurRadiusLimit, std::min(size.width(), size.height()) / 960.0 * scale);
}

std::pair<int, int> range(WeightedStepPlan& plan, const char* name)
{
    const auto r = plan.beginStep(QByteArray(name));
    return {int(r.first), int(r.second)};
}

// The value identifies the level, and presetProperty looks the row up by it; radius and delta are
// what the request receives.
struct PresetRow {
    int value;
    int radius;
    int delta;
};

constexpr PresetRow kPresets[] = {{1, 1, 1},   {2, 2, 1},   {3, 4, 2},    {4, 6, 2},    {5, 10, 3},
                                  {6, 20, 3},  {7, 50, 3},  {8, 100, 3},  {9, 150, 3},  {10, 200, 5}};

} // namespace

FilterThresholdWorker::FilterThresholdWorker()
{
    auto* preset = new FilterWorkerPreset;
    for (const PresetRow& row : kPresets)
        preset->addLevel(row.value, QStringLiteral("%1").arg(row.value), QString());
    preset->setDefaultLevel(7);
    preset->setCurrentLevel(7);
    setPreset(preset);
}

FilterThresholdWorker::~FilterThresholdWorker() = default;

QImage FilterThresholdWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    const bool adaptive = parameters.value(QStringLiteral("adaptive")).toBool();
    const double blur = realValue(parameters, "blur");
    int threshold = intValue(parameters, "threshold");
    const bool median = parameters.value(QStringLiteral("median")).toBool();
    // The median flag alone does not ask for the grey image; it only changes how that image is
    // made.
    const bool prepare = adaptive || blur != 0;

    WeightedStepPlan plan(progressFrom, progressTo);
    // The weights repeat the sums of prepareGray's own steps: 75 + 38 = 113, with the blur's 129
    // it is 242, and with the median's 388 it is 501. Changing a weight there means changing it
    // here.
    if (prepare)
        plan.addStep("pre", median ? 501 : (blur > 0 ? 242 : 113));
    if (adaptive) {
        plan.addStep("adaptive", 163);
    } else {
        if (threshold == -1)
            plan.addStep("otsu", 29);
        plan.addStep("threshold", 39);
    }
    plan.update();

    QImage pre;
    if (prepare) {
        // This map is both the cache key and all that prepareGray gets to see, so a new setting
        // that affects the grey image must be added here.
        const QVariantMap stage{{QStringLiteral("blur"), blur}, {QStringLiteral("median"), median}};
        pre = m_cache.image(QStringLiteral("pre"), stage, source.size());
        if (pre.isNull()) {
            // The count is taken before the stage so that only errors raised during it keep its
            // image out of the cache.
            const int gpuErrors = controller() ? controller()->gpuErrors() : 0;
            const auto r = range(plan, "pre");
            pre = prepareGray(source, stage, r.first, r.second);
            if (pre.isNull())
                return QImage();
            // A cancelled run, or one whose GPU step failed and will be redone on the CPU, must
            // not leave its grey image behind for the next run.
            const bool failed = isCanceled() || (controller() && controller()->gpuErrors() != gpuErrors);
            if (!failed)
                m_cache.setImage(QStringLiteral("pre"), 0, stage, pre, QSize(0, 0));
        }
    }

    if (adaptive) {
        // The null output makes adaptiveThreshold allocate its own image, so the cached grey one
        // is not used as a target.
        const auto r = range(plan, "adaptive");
        return adaptiveThreshold(pre, QImage(), parameters, r.first, r.second);
    }

    // Adaptive runs have already returned, so here the grey image exists exactly when blur is not
    // 0. Otherwise the kernels read the source itself.
    const QImage input = blur != 0 ? pre : source;
    QImage output(input.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return QImage();
    if (threshold == -1) {
        const auto r = range(plan, "otsu");
        threshold = otsuThreshold(input, r.first, r.second);
        // The caller may pass the address of an int to learn the computed level. It must stay
        // valid during the run; a missing entry gives a null pointer and is skipped.
        if (auto* found = static_cast<int*>(parameters.value(QStringLiteral("threshold_buf")).value<void*>()))
            *found = threshold;
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ThresholdOtsu");
    request.setImages(input, output);
    const auto r = range(plan, "threshold");
    runKernelRows(&request, {{QStringLiteral("amount"), threshold}}, true, r.first, r.second);
    return output;
}

QImage FilterThresholdWorker::prepareGray(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                          int progressTo)
{
    // Counts real preparations; a cache hit does not get here.
    ++m_prepareRuns;
    const double blur = realValue(parameters, "blur");
    const bool median = parameters.value(QStringLiteral("median")).toBool();
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("matrix", 75);
    plan.addStep("lut", 38);
    if (median)
        plan.addStep("median", 388);
    if (blur != 0)
        plan.addStep("blur", 129);
    plan.update();

    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return QImage();
    ColorMatrix grey;
    grey.setGrayscale();
    FilterThreadWorkerReq matrix;
    matrix.name = QStringLiteral("ColorMatrix");
    matrix.setImages(source, output);
    auto r = range(plan, "matrix");
    runKernelRows(&matrix, {{QStringLiteral("matrix"), QVariant::fromValue(grey)}}, true, r.first, r.second);

    // The kernel gets this table by address, so it must live until the run has returned.
    Lut lut;
    lut.setBrightnessContrast(5, 10);
    FilterThreadWorkerReq lift;
    lift.name = QStringLiteral("Lut");
    // Working in place is fine for a lookup, which needs no pixel but its own, unlike the median
    // below.
    lift.setImages(output, output);
    r = range(plan, "lut");
    runKernelRows(&lift, {{QStringLiteral("lutRgb"), pointerVariant(&lut)}}, true, r.first, r.second);

    // The median takes precedence: when both are set, the blur is not run.
    if (median) {
        // Not in place: the bands' threads would read rows their neighbours are rewriting, so
        // the picture would change from run to run.
        const QImage grey = output.copy();
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MedianBlurGray3");
        request.setImages(grey, output);
        r = range(plan, "median");
        runKernelRows(&request, {{QStringLiteral("isgray"), 1}, {QStringLiteral("radius"), 3}}, true, r.first,
                      r.second);
    } else if (blur != 0) {
        QImage scratch;
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("BlurGray");
        request.setImages(output, output);
        r = range(plan, "blur");
        runKernelRowsThenColumns(&request,
                                 {{QStringLiteral("radius"), blurRadius(output.size(), blur)},
                                  {QStringLiteral("tempImage"), pointerVariant(&scratch)}},
                                 true, r.first, r.second);
    }
    return output;
}

QImage FilterThresholdWorker::adaptiveThreshold(const QImage& input, QImage output, const QVariantMap& parameters,
                                                int progressFrom, int progressTo)
{
    if (input.isNull())
        return QImage();
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("blur", 10);
    plan.addStep("threshold", 10);
    plan.update();
    // A given output is reused only if its size matches; otherwise a new image is made.
    if (output.isNull() || output.size() != input.size())
        output = QImage(input.size(), QImage::Format_ARGB32_Premultiplied);
    // The second kernel needs the unblurred pixels, so they are copied before the blur writes
    // anything.
    const QImage copy = input.copy();
    if (output.isNull() || copy.isNull())
        return QImage();

    // Missing, zero and non-finite values all read as 0 and select the default, so neither a
    // radius nor a delta of 0 can be requested.
    double radius = realValue(parameters, "radius");
    if (radius == 0)
        radius = 21;
    QImage scratch;
    FilterThreadWorkerReq blur;
    blur.name = QStringLiteral("BlurGray");
    blur.setImages(input, output);
    auto r = range(plan, "blur");
    runKernelRowsThenColumns(&blur,
                             {{QStringLiteral("radius"), blurRadius(input.size(), radius)},
                              {QStringLiteral("tempImage"), pointerVariant(&scratch)}},
                             true, r.first, r.second);

    int delta = intValue(parameters, "delta");
    if (delta == 0)
        delta = 8;
    uchar table[768];
    // Entry i stands for the signed number i - 255. With delta 8, entries 0 to 247 hold 0 and
    // those from 248 on hold 255; a larger delta moves the change to a lower entry.
    for (int i = 0; i < 768; ++i)
        table[i] = i - 255 > -delta ? 255 : 0;
    FilterThreadWorkerReq threshold;
    threshold.name = QStringLiteral("Threshold");
    // The output still holds the blurred image when this kernel starts and holds the finished
    // picture when it ends.
    threshold.setImages(copy, output);
    r = range(plan, "threshold");
    runKernelRows(&threshold, {{QStringLiteral("table"), pointerVariant(table)}}, true, r.first, r.second);
    return output;
}

int FilterThresholdWorker::otsuThreshold(const QImage& input, int progressFrom, int progressTo)
{
    // The product is taken in 64 bits because width times height can exceed an int.
    const qint64 total = qint64(input.width()) * input.height();
    if (total <= 0)
        return 0;
    Histogram histogram;
    histogram.clear();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HistogramGray");
    request.setSourceImage(input);
    runKernelRows(&request, {{QStringLiteral("histogram"), pointerVariant(&histogram)}}, true, progressFrom, progressTo);

    // For each grey level k, omega is the share of pixels at or below k and mu the sum of level
    // times share up to k, so mu[255] is the mean of the whole picture.
    double omega[256];
    double mu[256];
    double w = 0, m = 0;
    for (int i = 0; i < 256; ++i) {
        const double p = double(histogram.counts[0][i]) / double(total);
        w += p;
        m += i * p;
        omega[i] = w;
        mu[i] = m;
    }
    const double muT = mu[255];
    double best = 0;
    int level = 0;
    for (int k = 0; k < 255; ++k) {
        const double o = omega[k];
        // One side of the cut would be empty and the division below would be by zero. A picture of
        // a single grey level ends here for every k and yields 0.
        if (o == 0 || o == 1)
            continue;
        // This is the variance between the two sides of the cut. With half the pixels at 50 and
        // half at 200, k = 50 gives d = 125 x 0.5 - 25 = 37.5 and sigma = 1406.25 / 0.25 = 5625.
        // Later cuts up to 199 only equal it, and the strict comparison keeps the first, 50.
        const double d = muT * o - mu[k];
        const double sigma = d * d / (o * (1 - o));
        if (sigma > best) {
            best = sigma;
            level = k;
        }
    }
    return level;
}

void FilterThresholdWorker::resetCache(const QVariant&)
{
    m_cache.clear();
}

ActionProperty FilterThresholdWorker::presetProperty()
{
    const int value = preset() ? preset()->currentValue() : 8;
    // Also the fallback when no row has the current value: radius 100 and delta 3.
    PresetRow row = kPresets[7];
    for (const PresetRow& candidate : kPresets)
        if (candidate.value == value)
            row = candidate;
    ActionProperty property;
    // Every preset level asks for the adaptive path, so no fixed threshold is included.
    property.insert({{QStringLiteral("radius"), double(row.radius)},
                     {QStringLiteral("delta"), double(row.delta)},
                     {QStringLiteral("adaptive"), true}});
    return property;
}
