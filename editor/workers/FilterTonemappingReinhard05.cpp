/*
 * Maps the channel planes with an adaptation taken from image-wide figures, which are either
 * measured on the spot or handed in as a map. prepareChannels has to come first, since the later
 * steps work on the engine's red, green, blue and gray planes. channelAverages and
 * reinhard05Luminance then produce the figures, reinhard05Transform applies them to the planes,
 * and normalizeChannels uses the sample range which the transform reported. reinhard05Statistics
 * stops after the figures and packs them into the map that reinhard05 accepts.
 */
#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The photoreceptor operator of Reinhard and Devlin (2005): every channel C becomes
// C / (C + (f I_a)^m), the adaptation I_a mixing the pixel's own channel and luminance with the
// image's channel average and mean luminance. The statistics pass measures the photo so that the
// colour table is mapped with the photo's figures, and the mapped table is stretched to 0..1.

namespace {

// The keys have to match those read in statsOf, where a key that is absent from the map silently
// becomes 0.
QVariantMap statsMap(const FilterTonemappingEngine::Reinhard05LuminanceStats& s)
{
    return {{"max", s.max},
            {"min", s.min},
            {"adaptedAverage", s.adaptedAverage},
            {"average", s.average},
            {"imageKey", s.imageKey},
            {"imageContrast", s.imageContrast},
            {"imageBrightness", s.imageBrightness}};
}

FilterTonemappingEngine::Reinhard05LuminanceStats statsOf(const QVariantMap& m)
{
    FilterTonemappingEngine::Reinhard05LuminanceStats s;
    s.max = m.value("max").toFloat();
    s.min = m.value("min").toFloat();
    s.adaptedAverage = m.value("adaptedAverage").toFloat();
    s.average = m.value("average").toFloat();
    s.imageKey = m.value("imageKey").toFloat();
    s.imageContrast = m.value("imageContrast").toFloat();
    s.imageBrightness = m.value("imageBrightness").toFloat();
    return s;
}

// The kernels that walk pixels rather than rows take the pixel count as an int.
int pixelCount(const Array2D<float>& plane)
{
    // A plane with more than INT_MAX pixels gives 0 instead of a wrapped, possibly negative count.
    const quint64 n = plane.elements();
    return n > quint64(INT_MAX) ? 0 : int(n);
}

} // namespace

// averages must have room for three floats, in the order red, green, blue. The kernel uses them as
// running sums, which is why they are cleared first and become averages only after the division.
// An empty plane leaves them at 0.
void FilterTonemappingEngine::channelAverages(const Array2D<float>& r, const Array2D<float>& g,
                                              const Array2D<float>& b, float* averages)
{
    const auto range = plan.beginStep("average");
    averages[0] = averages[1] = averages[2] = 0;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapAverage");
    runKernelN(&request,
               {{"avg", pointerVariant(averages)}, {"red", pointerVariant(r.data)}, {"green", pointerVariant(g.data)},
                {"blue", pointerVariant(b.data)}, {"width", int(r.cols)}},
               int(r.rows), int(range.first), int(range.second));
    const double count = double(r.cols) * double(r.rows);
    if (count > 0)
        for (int k = 0; k < 3; ++k)
            averages[k] = float(double(averages[k]) / count);
}

// Mixes two scales: max, min and adaptedAverage are natural logarithms, while average is the plain
// mean of gray. An empty gray plane leaves the default stats.
void FilterTonemappingEngine::reinhard05Luminance(Reinhard05LuminanceStats& stats, float brightness)
{
    const auto range = plan.beginStep("luminance");
    stats = Reinhard05LuminanceStats();
    if (!gray.data || gray.elements() == 0)
        return;
    // The extremes start from a real pixel, so they need no artificial limits; the two sums start
    // at 0 and are divided by the pixel count below.
    float minimum = gray.data[0], maximum = gray.data[0], sum = 0, logSum = 0;
    float table[256];
    // The offset keeps the entry for level 0 finite, at about -10.7.
    for (int i = 0; i < 256; ++i)
        table[i] = std::log(float(i) / 255.0f + 0.000023f);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapLuminanceEq");
    runKernelN(&request,
               {{"gray", pointerVariant(gray.data)}, {"min", pointerVariant(&minimum)}, {"max", pointerVariant(&maximum)},
                {"avg", pointerVariant(&sum)}, {"adapted", pointerVariant(&logSum)}, {"logbuf", pointerVariant(table)},
                {"width", int(gray.cols)}},
               int(gray.rows), int(range.first), int(range.second));
    const double count = double(gray.elements());
    stats.max = std::log(maximum);
    stats.min = std::log(minimum);
    stats.adaptedAverage = float(double(logSum) / count);
    stats.average = float(double(sum) / count);
    // The key tells where the log average lies between the extremes: near 0 for a mostly bright
    // picture, near 1 for a mostly dark one.
    float key = (stats.max - stats.adaptedAverage) / (stats.max - stats.min);
    // A flat photo gives 0 / 0 or x / 0. A photo nearly all at its brightest gray has a log
    // average just above ln(max) (the table's offset), and a negative key would make the
    // contrast power NaN and the whole picture black.
    if (!std::isfinite(key) || key < 0.0f)
        key = 0.0f;
    stats.imageKey = key;
    // A key of 0 gives a contrast of 0.3 and a key of 1 gives 1.0; 0.5 gives about 0.38 * 0.7 +
    // 0.3 = 0.57. This is the exponent m of the adaptation term.
    stats.imageContrast = std::pow(key, 1.4f) * 0.7f + 0.3f;
    // This is the factor f of the adaptation term. Brightness 0 gives 1 and brightness 1 gives
    // about 0.37; a smaller factor shrinks the divisor and so brightens the result.
    stats.imageBrightness = std::exp(-brightness);
}

// The brightness argument is unnamed because stats.imageBrightness already contains it. minSample
// and maxSample go in as starting values and come out as the range of the mapped samples, so the
// caller has to set them beforehand.
void FilterTonemappingEngine::reinhard05Transform(const float* averages, float& minSample, float& maxSample,
                                                  float, float chadapt, float liadapt,
                                                  const Reinhard05LuminanceStats& stats)
{
    const auto range = plan.beginStep("transform");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapTransformCh");
    runKernelN(&request,
               {{"avg", pointerVariant(averages)}, {"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                {"blue", pointerVariant(blue.data)}, {"gray", pointerVariant(gray.data)},
                {"minSample", pointerVariant(&minSample)}, {"maxSample", pointerVariant(&maxSample)},
                {"chadapt", double(chadapt)}, {"liadapt", double(liadapt)},
                {"brightness", double(stats.imageBrightness)}, {"contrast", double(stats.imageContrast)},
                {"prop_avg", double(stats.average)}},
               pixelCount(red), int(range.first), int(range.second));
}

// One range serves all three channels, so they are stretched alike and not each to its own
// extremes.
void FilterTonemappingEngine::normalizeChannels(float minimum, float maximum)
{
    const auto range = plan.beginStep("normalize");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapNormalize");
    runKernelN(&request,
               {{"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                {"blue", pointerVariant(blue.data)}, {"min", double(minimum)}, {"max", double(maximum)}},
               pixelCount(red), int(range.first), int(range.second));
}

// The figures depend on gamma and brightness as given here. A later change of either needs a new
// measurement, because reinhard05 does not recompute anything when it is given a map.
QVariantMap FilterTonemappingEngine::reinhard05Statistics(const QImage& photo, float gamma, float brightness)
{
    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("reinhard05", true));
    plan.update();
    prepareChannels(photo, gamma);
    float averages[3];
    channelAverages(red, green, blue, averages);
    Reinhard05LuminanceStats stats;
    reinhard05Luminance(stats, brightness);
    // The luminance figures are nested under "prop", the key from which reinhard05 unpacks them.
    return {{"cav0", averages[0]}, {"cav1", averages[1]}, {"cav2", averages[2]}, {"prop", statsMap(stats)}};
}

void FilterTonemappingEngine::reinhard05(const QImage& table, QImage& output, float gamma, float brightness,
                                         float chadapt, float liadapt, const QVariantMap& statistics)
{
    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("reinhard05"));
    plan.update();
    prepareChannels(table, gamma);
    float averages[3];
    Reinhard05LuminanceStats stats;
    // With a map, brightness has no effect in this call, as the factor stored in the map is used.
    if (!statistics.isEmpty()) {
        averages[0] = statistics.value("cav0").toFloat();
        averages[1] = statistics.value("cav1").toFloat();
        averages[2] = statistics.value("cav2").toFloat();
        stats = statsOf(statistics.value("prop").toMap());
    } else {
        channelAverages(red, green, blue, averages);
        reinhard05Luminance(stats, brightness);
    }
    // The minimum starts at the largest float and the maximum at the smallest normal positive one.
    // A positive start is enough for the maximum because the mapped samples C / (C + ...) are not
    // negative.
    float minSample = 3.4028235e38f, maxSample = 1.1754944e-38f;
    reinhard05Transform(averages, minSample, maxSample, brightness, chadapt, liadapt, stats);
    // The stretch is tied to the supplied figures: without them the mapped samples go to
    // writeResult as they are, and the measured range is not used.
    if (!statistics.isEmpty())
        normalizeChannels(minSample, maxSample);
    writeResult(table, output);
}
