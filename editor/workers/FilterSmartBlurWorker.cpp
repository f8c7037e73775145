/*
 * Blurs while keeping edges, along one of two paths that process picks from the stored type. One
 * builds Gaussian taps and runs them with a threshold over rows, then columns. The other smooths
 * the whole picture first and then runs a restoring kernel over the smoothed image with the source
 * beside it. Stored numbers are made finite and bounded before they are used, since they may come
 * from outside.
 */
#include "editor/workers/FilterSmartBlurWorker.h"

#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString RadiusKey = QStringLiteral("radius");

// A stored number as a finite real inside the int range; nonsense reads as 0.
double storedReal(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? std::clamp(v, double(INT_MIN), double(INT_MAX)) : 0.0;
}

// The same as the whole number the kernels read (nearest, halves away from zero).
int storedInt(const QVariant& value)
{
    // storedReal's limits come first so that the cast cannot overflow; 2.5 becomes 3 and -2.5
    // becomes -3.
    return int(std::round(storedReal(value)));
}

} // namespace

FilterSmartBlurWorker::FilterSmartBlurWorker()
    : m_median(new FilterDenoiseWorker(5, 0))
    , m_bilateral(new FilterDenoiseWorker(1, 0))
{
    auto* preset = new FilterWorkerPreset;
    for (int n = 1; n <= 7; ++n)
        preset->addLevel(3 * n, QString::number(n));
    preset->setDefaultLevel(2);
    setPreset(preset);
}

FilterSmartBlurWorker::~FilterSmartBlurWorker()
{
    // This object owns both helpers through raw pointers, and deleting them needs the full class,
    // which the header only declares.
    delete m_median;
    delete m_bilateral;
}

ActionProperty FilterSmartBlurWorker::presetProperty()
{
    ActionProperty property;
    property[RadiusKey] = preset() ? preset()->currentValue() : 0;
    return property;
}

// Radius 3 gives seven taps with sigma 1: the raw weights are 1 at the centre, then about 0.607,
// 0.135 and 0.011 on each side. They add up to about 2.506, so the centre tap ends near 0.399.
std::vector<float> FilterSmartBlurWorker::gaussianTaps(double radius, int longestSide)
{
    if (!std::isfinite(radius) || radius < 0)
        radius = 0;
    // Taps past the picture's longer side read only the clamped edge again: a wild radius from a
    // macro would otherwise size the kernel from it.
    const double cap = std::max(1, longestSide);
    radius = std::min(radius, cap);
    // At least one neighbour is kept on each side, so radius 0 yields the three taps 0, 1, 0.
    const int half = std::max(1, int(std::ceil(radius)));
    std::vector<float> taps(size_t(2 * half + 1), 0.0f);
    const double sigma = radius / 3.0;
    double sum = 0;
    for (int j = -half; j <= half; ++j) {
        double weight = 0;
        // The centre is handled first because sigma may be 0; it also keeps the sum at 1 or more,
        // so the division below is always defined. With radius 2.5 the taps at distance 3 stay 0,
        // since 9 exceeds 6.25.
        if (j == 0)
            weight = 1;
        else if (sigma > 0 && double(j) * j <= radius * radius)
            weight = std::exp(-double(j) * j / (2.0 * sigma * sigma));
        taps[size_t(half + j)] = float(weight);
        sum += weight;
    }
    for (float& t : taps)
        t = float(t / sum);
    return taps;
}

int FilterSmartBlurWorker::medianAmount(const QSize& size, int radius)
{
    // A 1920 x 1080 picture with radius 6 gives 1080 / 960 x 4 x 6 = 27; a fraction is cut off,
    // not rounded.
    const double amount = std::min(size.width(), size.height()) / 960.0 * 4.0 * radius;
    // A stored radius far past the page's would overflow the strength.
    return int(std::clamp(amount, double(INT_MIN), double(INT_MAX)));
}

QImage FilterSmartBlurWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    if (image.isNull())
        return image;
    const QImage source = prepareSource(image);
    // A missing type reads as 0 and so takes the Gaussian path.
    const int type = storedInt(parameters.value(QStringLiteral("type")));
    if (type == 0)
        return selectiveGaussian(source, parameters, progressFrom, progressTo);
    if (type == 1 || type == 2)
        return smoothAndRestore(source, type, parameters, progressFrom, progressTo);
    return source;
}

QImage FilterSmartBlurWorker::selectiveGaussian(const QImage& source, const QVariantMap& parameters,
                                                int progressFrom, int progressTo)
{
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return source;
    output.fill(0);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("SmartBlur");
    request.setImages(source, output);
    // On the stack: the run returns only after both passes, so every band still sees the taps.
    const std::vector<float> taps =
            gaussianTaps(parameters.value(RadiusKey).toDouble(), std::max(source.width(), source.height()));
    // The map carries the address of the taps, not a copy, so their count has to travel with it.
    const QVariantMap band{
            {QStringLiteral("kernel"), QVariant::fromValue(static_cast<void*>(const_cast<float*>(taps.data())))},
            {QStringLiteral("kernelSize"), int(taps.size())},
            {QStringLiteral("threshold"), Threshold},
    };
    runKernelRowsThenColumns(&request, band, true, progressFrom, progressTo);
    return output;
}

QImage FilterSmartBlurWorker::smoothAndRestore(const QImage& source, int type, const QVariantMap& parameters,
                                               int progressFrom, int progressTo)
{
    // Smoothing gets the first nine tenths of the progress range and the restore the rest: 0 to
    // 100 splits at 90.
    const int split = progressFrom + int(0.9 * (progressTo - progressFrom));
    const int radius = storedInt(parameters.value(RadiusKey));
    QImage smoothed;
    if (type == 1) {
        // The helper borrows this worker's controller for one call and gives it back, so it keeps
        // no pointer to it after the run.
        m_median->setController(controller());
        smoothed = m_median->process(source,
                                     {{QStringLiteral("type"), 5},
                                      {QStringLiteral("amount"), medianAmount(source.size(), radius)}},
                                     progressFrom, split);
        m_median->setController(nullptr);
        smoothed = smoothed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        smoothed = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (!smoothed.isNull()) {
            smoothed.fill(0);
            // A blur wider than the picture spreads nothing further, and its weights stay small.
            const double longest = std::max(source.width(), source.height());
            // Radius 15 blurs by 3.0, and a negative one by 0.
            runBlurKernel(source, smoothed, std::clamp(radius / 5.0, 0.0, longest), progressFrom, split);
        }
    }
    // The smoothing must keep the size for the restore to pair pixels.
    if (smoothed.size() != source.size() || isCanceled())
        return smoothed.size() == source.size() ? smoothed : source;
    // QImage copies can share their pixels. If the smoothing handed back the source's own buffer,
    // the restore would overwrite what it compares against, so the target gets a buffer of its
    // own.
    if (smoothed.constBits() == source.constBits())
        smoothed = smoothed.copy();
    FilterThreadWorkerReq restore;
    restore.name = QStringLiteral("AdaptiveSmooth");
    restore.setImages(source, smoothed);
    // The radius goes in here with its fraction, while the smoothing above used the whole number:
    // a stored 4.6 is 5 there and 4.6 here.
    runKernelRows(&restore,
                  {{RadiusKey, storedReal(parameters.value(RadiusKey))},
                   {QStringLiteral("threshold"), storedInt(parameters.value(QStringLiteral("threshold")))}},
                  true, split, progressTo);
    return smoothed;
}
