#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "editor/workers/TonemapMath.h"
#include "imageworker/ImagePointer.h"

#include <cfloat>
#include <cmath>

// The visual adaptation model of Pattanaik et al. (2000): the scene's cone and rod responses at
// an adaptation luminance are matched to those of a display adapted to 25 cd/m², and the matched
// response is inverted into a display luminance.

namespace {

// Exponent of the photoreceptor responses.
constexpr float kResponseExponent = 0.73f;
constexpr float kDisplayAdaptation = 25.0f;
constexpr float kDisplayWhite = 125.0f;
constexpr float kDisplayBlack = 3.90625f;

float response(float luminance, float sigma)
{
    const float l = std::pow(luminance, kResponseExponent);
    return l / (std::pow(sigma, kResponseExponent) + l);
}

} // namespace

float FilterTonemappingEngine::logAverageLuminance(const Array2D<float>& plane)
{
    const quint64 n = plane.elements();
    if (!plane.data || n == 0)
        return 0.0f;
    double sum = 0;
    for (quint64 i = 0; i < n; ++i)
        sum += double(fastLog(plane.data[i] + 0.0001f));
    return float(double(fastExp(float(sum / double(n)))) - 0.0001);
}

void FilterTonemappingEngine::pattanaik(const QImage& table, QImage& output, float gamma, bool local,
                                        float multiplier, float acon, float brod, bool autolum)
{
    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("pattanaik00"));
    if (multiplier == 1.0f)
        plan.removeStep("multiply", false);
    plan.update();
    prepareChannels(table, gamma);
    if (isCanceled())
        return;
    PattanaikAdaptation adaptation;
    if (multiplier != 1.0f) {
        const auto range = plan.beginStep("multiply");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("TonemapMultiply");
        runKernelN(&request,
                   {{"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                    {"blue", pointerVariant(blue.data)}, {"width", int(red.cols)}, {"multiplier", double(multiplier)}},
                   int(red.rows), int(range.first), int(range.second));
        if (isCanceled())
            return;
    }
    if (!local) {
        if (autolum) {
            adaptation.coneAdaptation = adaptation.rodAdaptation = 5.0f * logAverageLuminance(gray);
        } else {
            adaptation.coneAdaptation = acon;
            adaptation.rodAdaptation = brod;
        }
        // An adaptation luminance of 0 (a black picture measured, or a stored acon or brod of 0)
        // makes both sensitivities 0 / 0 and the whole picture NaN; the smallest positive float
        // keeps them finite.
        for (float* a : {&adaptation.coneAdaptation, &adaptation.rodAdaptation})
            if (!(*a > 0.0f))
                *a = FLT_MIN;
        adaptation.coneBleaching = float(2e6 / (double(adaptation.coneAdaptation) + 2e6));
        adaptation.rodBleaching = 0.04f / (adaptation.rodAdaptation + 0.04f);
    }
    pattanaikTonemap(red, green, blue, gray, adaptation, local);
    if (!isCanceled())
        writeResult(table, output);
}

void FilterTonemappingEngine::pattanaikTonemap(Array2D<float>& r, Array2D<float>& g, Array2D<float>& b,
                                               const Array2D<float>& luminance,
                                               const PattanaikAdaptation& adaptation, bool)
{
    const auto range = plan.beginStep("tonemap");

    // Display side: the cone sensitivity at the display's adaptation and its response range
    // between display black and white.
    // 323.0575 = 12.9223 x 25.
    const float sigmaDisplay = 323.0575f / (0.171f * std::cbrt(kDisplayAdaptation) + 9.918774e-8f);
    const float displayHigh = response(kDisplayWhite, sigmaDisplay);
    const float displayLow = response(kDisplayBlack, sigmaDisplay);
    const float displaySlope = (displayHigh - displayLow) / (std::log10(kDisplayWhite) - std::log10(kDisplayBlack));

    // Scene sensitivities of cones and rods at their adaptation luminances.
    const float ac = adaptation.coneAdaptation, ar = adaptation.rodAdaptation;
    const float bc = adaptation.coneBleaching, br = adaptation.rodBleaching;
    const float k = 1.0f / (5.0f * ac + 1.0f);
    const float k4 = k * k * k * k;
    const float sigmaCone = 12.9223f * ac / (0.171f * std::cbrt(ac) * (1.0f - k4) * (1.0f - k4) + k4 * ac);
    const float j = 1.0f / (50000.0f * ar + 1.0f);
    const float j2 = j * j;
    const float oneMinusJ2 = 1.0f - j2;
    const float sigmaRod = 2.5874f * ar
                           / (0.2615f * oneMinusJ2 * oneMinusJ2 * oneMinusJ2 * oneMinusJ2 * std::sqrt(std::cbrt(ar))
                              + 19000.0f * j2 * ar);

    // Scene response range, from 1/6.4 of the adaptation luminance to 5 times it.
    const float sceneHigh = bc * response(5.0f * ac, sigmaCone) + br * response(5.0f * ar, sigmaRod);
    const float sceneLow = bc * response(ac / 6.4f, sigmaCone) + br * response(ar / 6.4f, sigmaRod);

    const float m = (displayHigh - displayLow) / (sceneHigh - sceneLow);
    float x = 0.0f, y = 1.0f, z = 0.0f;
    if (m < 1.0f) {
        if (sceneHigh > displayHigh) {
            x = sceneHigh;
            y = m;
            z = displayHigh;
        } else if (displayLow > sceneLow) {
            x = sceneLow;
            y = m;
            z = displayLow;
        }
    } else if (m > 1.0f) {
        if (sceneHigh > displayHigh) {
            x = sceneHigh;
            z = displayHigh;
        } else if (displayLow > sceneLow) {
            x = sceneLow;
            z = displayLow;
        }
    }

    FilterThreadWorkerReq request;
    request.name = QStringLiteral("PattanaikTonemap");
    runKernelN(&request,
               {{"red", pointerVariant(r.data)}, {"green", pointerVariant(g.data)}, {"blue", pointerVariant(b.data)},
                {"gray", pointerVariant(luminance.data)}, {"width", int(luminance.cols)},
                {"sigma_rod", double(sigmaRod)}, {"sigma_cone", double(sigmaCone)}, {"disp_x", double(x)},
                {"disp_y", double(y)}, {"disp_z", double(z)}, {"dsbydw", double(sigmaDisplay / kDisplayWhite)},
                {"s_d", double(displaySlope)}, {"brod", double(br)}, {"bcone", double(bc)}},
               int(luminance.rows), int(range.first), int(range.second));
}
