#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"

#include <cmath>

// The adaptive logarithmic mapping of Drago et al.: the luminance is compressed by a logarithm
// whose base moves between 2 and 10 with the brightness, steered by the bias.

QVariantMap FilterTonemappingEngine::dragoStatistics(const QImage& photo)
{
    plan.clearSteps();
    plan.build(ProgressSteps::tonemapOperator("drago", true));
    prepareLuminance(photo);
    if (isCanceled())
        return QVariantMap();
    float logAverage = 0, maximum = 0, minimum = 0;
    luminanceStatistics(logAverage, maximum, minimum);
    return {{"av", double(logAverage)}, {"max", double(maximum)}, {"min", double(minimum)}};
}

void FilterTonemappingEngine::drago(const QImage& table, QImage& output, float gamma, float bias,
                                    const QVariantMap& statistics)
{
    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("drago"));
    if (!statistics.isEmpty())
        plan.removeStep("luminance", false);
    plan.update();
    prepareChannels(table, gamma);
    if (isCanceled())
        return;
    float lav = 0, lmax = 0;
    if (!statistics.isEmpty()) {
        lmax = statistics.value("max").toFloat();
        lav = statistics.value("av").toFloat();
    } else {
        float minimum = 0;
        luminanceStatistics(lav, lmax, minimum);
    }
    if (isCanceled())
        return;
    Array2D<float> level(red.cols, red.rows);
    // Bias 0 would make the exponent infinite and the brightest entry NaN (a negative bias, a NaN
    // exponent everywhere); the smallest bias kept is far below a slider step.
    const float b = std::isfinite(bias) ? std::max(bias, 0.001f) : 0.001f;
    const float m = lmax / lav;
    const float divider = std::log10(m + 1.0f);
    const float biasp = std::log(b) / -0.693147f;
    const float logmaxlum = std::log(m);
    const auto range = plan.beginStep("level");
    if (!(divider > 0.0f) || !std::isfinite(divider) || !std::isfinite(logmaxlum)) {
        // A photo without light (L_max 0) or without statistics has no range to compress: the
        // luminance is kept as it is instead of dividing by log10(1) = 0.
        std::copy_n(gray.data, gray.elements(), level.data);
    } else {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DragoLevel");
        runKernelN(&request,
                   {{"gray", QVariant::fromValue(static_cast<void*>(gray.data))},
                    {"level", QVariant::fromValue(static_cast<void*>(level.data))},
                    {"width", int(level.cols)},
                    {"avlum", double(lav)},
                    {"biasp", double(biasp)},
                    {"divider", double(divider)},
                    {"logmaxlum", double(logmaxlum)}},
                   int(level.rows), int(range.first), int(range.second));
    }
    if (isCanceled())
        return;
    scaleChannels(level);
    if (isCanceled())
        return;
    writeResult(table, output);
}
