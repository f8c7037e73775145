#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "editor/workers/MantiukContrast.h"
#include "editor/workers/PyramidT.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The contrast-domain operator: the log luminance becomes a pyramid of gradients, each gradient
// a perceptual response that is scaled or equalised, and the new log luminance is the weighted
// least-squares fit to the mapped gradients.

namespace {

constexpr int kSolverIterations = 200;
constexpr float kSolverTolerance = 0.005f;

float within(float v, float low, float high)
{
    return std::isfinite(v) ? std::clamp(v, low, high) : std::clamp(0.0f, low, high);
}

float scaleResponse(float w, float r)
{
    return r * w;
}

} // namespace

void FilterTonemappingEngine::mantiuk(const QImage& source, QImage& destination, float gamma, float scale,
                                      float saturation, float detail, bool conteq)
{
    // Stored actions bring these back: kept inside the page's ranges, where a detail of 0 would
    // turn every response back into an infinite gradient.
    gamma = within(gamma, 0.0f, 5.0f);
    scale = within(scale, 0.01f, 1.0f);
    saturation = within(saturation, 0.0f, 2.0f);
    detail = within(detail, 1.0f, 99.0f);

    const qint64 cols = source.width(), rows = source.height();
    // A side below 3 gives a pyramid without levels: there are no gradients to map, and the
    // picture stays as it is.
    if (source.isNull() || std::min(cols, rows) < 3 || cols * rows > qint64(INT_MAX)) {
        destination = source.copy();
        return;
    }
    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("mantiuk06"));
    plan.update();
    prepareChannels(source, gamma);
    if (isCanceled())
        return;
    const float w = conteq ? -scale : scale;

    float minimum = 0, maximum = 0;
    const auto minmaxRange = stepRange("minmax");
    minMax(gray.data, int(cols), int(rows), minimum, maximum, minmaxRange.first, minmaxRange.second);
    if (isCanceled())
        return;
    // A flat luminance (a black picture among them) has no gradient to map and no range to cut.
    if (!(maximum > minimum) || !std::isfinite(maximum)) {
        destination = source.copy();
        return;
    }

    {
        const auto range = stepRange("normalize");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MantiukNormalizeRGBL");
        runKernelN(&request,
                   {{"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                    {"blue", pointerVariant(blue.data)}, {"gray", pointerVariant(gray.data)}, {"maxlum", double(maximum)},
                    {"width", int(cols)}, {"height", int(rows)}},
                   int(rows), range.first, range.second);
    }
    if (isCanceled())
        return;

    stepRange("pyramid");
    PyramidT pyramid{quint64(cols), quint64(rows)};
    pyramid.setController(controller());

    const auto gradientRange = stepRange("gradient");
    pyramid.computeGradients(gray.data, gradientRange.first, gradientRange.second);
    if (isCanceled())
        return;

    stepRange("transformR");
    const float p = detail * 2.3025851f;
    pyramid.mapGradients(contrastToResponse, p);

    stepRange("scale");
    if (w > 0)
        pyramid.mapGradients(scaleResponse, w);
    else
        pyramid.equalizeContrast(-w);
    if (isCanceled())
        return;

    stepRange("transformG");
    const float q = 1.0f / p;
    pyramid.mapGradients(responseToContrast, q);
    if (isCanceled())
        return;

    stepRange("transformLum");
    pyramid.transformToLuminance(gray.data, kSolverIterations, kSolverTolerance);
    if (isCanceled())
        return;

    if (!gray.cutToDisplayRange()) {
        destination = source.copy();
        return;
    }
    if (isCanceled())
        return;

    {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MantiukColour");
        runKernelN(&request,
                   {{"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                    {"blue", pointerVariant(blue.data)}, {"gray", pointerVariant(gray.data)},
                    {"saturation", double(saturation)}, {"width", int(cols)}},
                   int(rows), 0, 0);
    }
    if (isCanceled())
        return;

    writeResult(source, destination);
}
