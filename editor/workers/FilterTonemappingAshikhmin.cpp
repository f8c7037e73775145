/*
 * Runs Ashikhmin's operator on the engine's red, green and blue planes, which hold X, Y and Z
 * between the two colour conversions. The luminance range fixes a tone function, which is applied
 * either through a 256-entry table or pixel by pixel around an adaptation luminance searched in a
 * pyramid. Both ways fill one display plane, which is normalised and then used to scale the three
 * planes. Cancellation is checked between the stages, and the output image is written only at the
 * very end, so a cancelled run leaves it as the caller passed it.
 */
#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "editor/workers/AshikhminPyramid.h"
#include "editor/workers/TonemapMath.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Ashikhmin's tone mapping for high-contrast images: the luminance goes through the perceptual
// capacity function, either directly or around a local adaptation luminance, and X, Y and Z
// are scaled by the ratio of new to old luminance so the chromaticity stays.

namespace {

// A value that is not finite counts as 0 and is then clamped: a NaN gamma becomes 0.1, an infinite
// lc becomes 0.
float within(float v, float low, float high)
{
    return std::isfinite(v) ? std::clamp(v, low, high) : std::clamp(0.0f, low, high);
}

// The largest scale the adaptation search reaches; scale 2m is read beside it.
constexpr int kMaxAdaptationScale = 10;

// Maps luminance to display values 0..500 between the capacities of the smallest and largest
// luminance.
struct ToneFunction {
    // With a smallest luminance of 0 and a largest of 1, low is 0 and delta 16.563: luminance 1
    // maps to 500 and 0.0014, whose capacity is 1, to about 30.2. The caller must keep delta away
    // from 0.
    float low = 0;
    float delta = 1;
    float operator()(float l) const { return (ashikhminCapacity(l) - low) * 500.0f / delta; }
};

} // namespace

// Four pieces that rise with l, the upper ones meeting at their limits: at 1 the logarithm gives
// 5.684 / 0.4027 + 2.4483 = 16.563, where the linear piece starts, and at 7.2444 that piece
// reaches 32.0693. Zero, negative and vanishing luminance give 0 and never reach a logarithm.
float ashikhminCapacity(float l)
{
    if (l <= 1e-20f)
        return 0.0f;
    if (l < 0.0034f)
        return l / 0.0014f;
    if (l < 1.0f)
        return fastLog(l / 0.0034f) / 0.4027f + 2.4483f;
    if (l < 7.2444f)
        return (l - 1.0f) / 0.4027f + 16.563f;
    return fastLog(l / 7.2444f) / 0.0556f + 32.0693f;
}

// Callers may pass the same planes as input and output, as ashikhmin() does, so the kernel has to
// read all three values of a pixel before it writes one. The work is split by rows, and the size
// comes from in1 alone, so the six planes must match it.
void FilterTonemappingEngine::convertRgbToXyz(Array2D<float>& in1, Array2D<float>& in2, Array2D<float>& in3,
                                              Array2D<float>& out1, Array2D<float>& out2, Array2D<float>& out3,
                                              int progressFrom, int progressTo)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapRGB2XYZ");
    runKernelN(&request,
               {{"in1", pointerVariant(in1.data)}, {"in2", pointerVariant(in2.data)}, {"in3", pointerVariant(in3.data)},
                {"out1", pointerVariant(out1.data)}, {"out2", pointerVariant(out2.data)},
                {"out3", pointerVariant(out3.data)}, {"width", int(in1.cols)}, {"height", int(in1.rows)}},
               int(in1.rows), progressFrom, progressTo);
}

void FilterTonemappingEngine::convertXyzToRgb(Array2D<float>& in1, Array2D<float>& in2, Array2D<float>& in3,
                                              Array2D<float>& out1, Array2D<float>& out2, Array2D<float>& out3,
                                              int progressFrom, int progressTo)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapXYZ2RGB");
    runKernelN(&request,
               {{"in1", pointerVariant(in1.data)}, {"in2", pointerVariant(in2.data)}, {"in3", pointerVariant(in3.data)},
                {"out1", pointerVariant(out1.data)}, {"out2", pointerVariant(out2.data)},
                {"out3", pointerVariant(out3.data)}, {"width", int(in1.cols)}, {"height", int(in1.rows)}},
               int(in1.rows), progressFrom, progressTo);
}

void FilterTonemappingEngine::ashikhmin(const QImage& image, QImage& output, float gamma, bool simple, float lc,
                                        int eq)
{
    const QImage table = image.format() == QImage::Format_ARGB32_Premultiplied
                             ? image
                             : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Nothing to map: the output stays untouched.
    if (table.isNull())
        return;
    // Stored actions bring these back: kept inside the page's ranges.
    gamma = within(gamma, 0.1f, 1.0f);
    lc = within(lc, 0.0f, 1.0f);

    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("ashikhmin"));
    // Only one branch runs below, so the steps of the other are removed and take no share of the
    // progress.
    if (simple) {
        plan.removeStep("calc", false);
        plan.removeStep("function", false);
    } else {
        plan.removeStep("simple", false);
    }
    plan.update();

    prepareChannels(table, gamma);
    if (isCanceled())
        return;
    {
        const auto range = stepRange("rgb2xyz");
        convertRgbToXyz(red, green, blue, red, green, blue, range.first, range.second);
    }
    if (isCanceled())
        return;
    const int w = int(red.cols), h = int(red.rows);
    Array2D<float> display(red.cols, red.rows);
    float logAverage = 0, lmax = 0, lmin = 0;
    luminanceStatistics(logAverage, lmax, lmin);
    if (isCanceled())
        return;
    ToneFunction tm;
    tm.low = ashikhminCapacity(lmin);
    tm.delta = ashikhminCapacity(lmax) - tm.low;
    // A picture of one luminance has equal capacities at both ends; the tiny delta avoids a
    // division by zero in the tone function.
    if (tm.delta == 0.0f)
        tm.delta = 1e-5f;
    // After the conversion the green plane holds Y. This is a reference, not a copy, so it changes
    // once green is written.
    const Array2D<float>& luminance = green;

    if (simple) {
        // Entry i stands for luminance i / 255, so entry 51 is the tone of 0.2. The buffer is
        // local, and the kernel must be done with it before this branch ends.
        float tmbuf[256];
        for (int i = 0; i < 256; ++i)
            tmbuf[i] = tm(float(i) / 255.0f);
        {
            const auto range = stepRange("simple");
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("AshikhminSimple");
            runKernelN(&request,
                       {{"src", pointerVariant(luminance.data)}, {"dst", pointerVariant(display.data)},
                        {"tmbuf", pointerVariant(tmbuf)}, {"width", w}},
                       h, range.first, range.second);
        }
        if (isCanceled())
            return;
        const auto range = stepRange("normalize");
        normalizeRange(display, range.first, range.second);
    } else {
        Array2D<float> adaptation(red.cols, red.rows);
        {
            stepRange("calc");
            auto pyramid = std::make_unique<AshikhminPyramid>();
            pyramid->build(luminance.data, w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    float a = 0;
                    // Looks for the widest surround without a strong edge: it stops at the first
                    // scale whose mean differs from the one twice as wide by the fraction lc. With
                    // a = 0.5, b = 0.4 and lc = 0.1 the difference is 0.2, so it stops and keeps
                    // a. If no scale gets there, the value at scale 10 is used.
                    for (int m = 1; m <= kMaxAdaptationScale; ++m) {
                        a = pyramid->sample(x, y, m);
                        const float b = pyramid->sample(x, y, 2 * m);
                        if (std::abs((a - b) / a) >= lc)
                            break;
                    }
                    // Zero is replaced because the next pass divides by this value and by its
                    // capacity.
                    adaptation.at(quint64(x), quint64(y)) = a == 0.0f ? 1e-5f : a;
                }
                if (isCanceled())
                    return;
            }
        }
        stepRange("function");
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float l = adaptation.at(quint64(x), quint64(y));
                const float v = luminance.at(quint64(x), quint64(y));
                const float t = tm(l);
                // Equations other than 2 take equation 4, the page's default, instead of
                // leaving the plane undefined.
                display.at(quint64(x), quint64(y)) =
                    eq == 2 ? t * v / l : t + ashikhminCapacity(t) / ashikhminCapacity(l) * (v - l);
            }
            if (isCanceled())
                return;
        }
        // The surround plane is no longer needed, so its memory is freed before the remaining
        // stages.
        adaptation.release();
        const auto range = stepRange("normalize");
        normalizeRange(display, range.first, range.second);
    }
    if (isCanceled())
        return;
    {
        const auto range = stepRange("scale");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("AshikhminScale");
        // "gray" and "green" are the same memory, so the kernel must take the old luminance of a
        // pixel before it overwrites green.
        runKernelN(&request,
                   {{"gray", pointerVariant(luminance.data)}, {"level", pointerVariant(display.data)},
                    {"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                    {"blue", pointerVariant(blue.data)}, {"width", w}, {"height", h}},
                   h, range.first, range.second);
    }
    if (isCanceled())
        return;
    {
        const auto range = stepRange("xyz2rgb");
        convertXyzToRgb(red, green, blue, red, green, blue, range.first, range.second);
    }
    if (isCanceled())
        return;
    writeResult(table, output);
}
