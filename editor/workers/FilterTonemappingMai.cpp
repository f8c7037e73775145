#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "editor/workers/MaiToneCurve.h"
#include "editor/workers/TonemapMath.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <vector>

// The tone curve of Mai et al.: the curve's slope in each band of log luminance follows the cube
// root of the band's share of the pixels, so crowded bands get more of the output range.

void FilterTonemappingEngine::mai(const QImage& table, QImage& output, float gamma)
{
    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("mai"));
    plan.update();
    prepareChannels(table, gamma);
    if (isCanceled())
        return;

    // log10 of each 8-bit level, with black held at 10^-5.
    std::vector<float> safelog(256);
    for (int i = 0; i < 256; ++i)
        safelog[size_t(i)] = fastLog(std::max(float(i) / 255.0f, 0.00001f)) * 0.4342945f;

    std::vector<float> logLuminance(gray.elements());
    {
        const auto range = plan.beginStep("loglum");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MaiLogLuminance");
        runKernelN(&request,
                   {{"src", pointerVariant(gray.data)}, {"dst", pointerVariant(logLuminance.data())},
                    {"safelog", pointerVariant(safelog.data())}, {"width", int(gray.cols)},
                    {"height", int(gray.rows)}},
                   int(gray.rows), int(range.first), int(range.second));
    }
    if (isCanceled())
        return;

    MaiLogHistogram histogram;
    histogram.compute(logLuminance.data(), logLuminance.size());
    const MaiToneCurve curve(histogram);
    for (float& entry : safelog)
        entry = float(curve.value(double(entry)));

    {
        const auto range = plan.beginStep("tonemap");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MaiTonemap");
        runKernelN(&request,
                   {{"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                    {"blue", pointerVariant(blue.data)}, {"safelog", pointerVariant(safelog.data())},
                    {"lut", pointerVariant(&curve)}, {"width", int(red.cols)}, {"height", int(red.rows)}},
                   int(red.rows), int(range.first), int(range.second));
    }
    if (isCanceled())
        return;
    writeResult(table, output);
}
