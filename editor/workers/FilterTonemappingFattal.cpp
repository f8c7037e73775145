/*
 * Compresses the contrast of a picture by weakening the gradients of its log luminance and
 * rebuilding the luminance from what remains. fattal drives the run: a pyramid of the log
 * luminance gives gradients per level, these give one full-size plane of factors, and the
 * divergence of the weakened gradients goes to solvePoisson. The solution is exponentiated,
 * stretched between two percentiles and used to recolour the red, green and blue planes for
 * writeResult. The steps depend on their order, as they share those planes, gray and the progress
 * plan, and cancellation is checked between the kernel runs.
 */
#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

// Gradient-domain compression of Fattal, Lischinski and Werman. The planes are Array2D objects
// owned by this call, so a canceled run or a failed allocation frees them on the way out.

namespace {

using Plane = Array2D<float>;

// Stored values come back as they were saved: NaN and infinities read as 0, then the page's range.
float within(float v, float low, float high)
{
    // The finite test has to come first, because std::clamp passes NaN through. An infinite gamma
    // reads as 0 and is then raised to 0.1, not lowered to 1.
    return std::clamp(std::isfinite(v) ? v : 0.0f, low, high);
}

// One level for a shorter side below 16, one more for each doubling from there.
int pyramidLevels(int width, int height)
{
    // A shorter side of 100 is counted at 100, 50, 25 and 12 and stops at 6, giving 4 levels. The
    // coarsest level of a deeper pyramid therefore keeps at least 8 samples along its shorter
    // side.
    int s = std::min(width, height), n = 0;
    while (s >= 8) {
        ++n;
        s /= 2;
    }
    return std::max(n, 1);
}

QVariantMap planeSizes(const Plane& plane)
{
    return {{"width", int(plane.cols)}, {"height", int(plane.rows)}};
}

} // namespace

// The early returns on cancel come before writeResult, and destination may by then be a new image
// whose pixels were not filled. The caller has to check isCanceled() before using it.
void FilterTonemappingEngine::fattal(const QImage& source, QImage& destination, float gamma, float alpha,
                                     float beta, float saturation, float noise, int detail)
{
    if (source.isNull()) {
        destination = QImage();
        return;
    }
    const int cols = source.width(), rows = source.height();
    // The border rules and the solver need two samples along each side; a line of pixels has no
    // gradient field to compress.
    if (cols < 2 || rows < 2) {
        destination = source.copy();
        return;
    }
    if (destination.size() != source.size() || destination.format() != QImage::Format_ARGB32_Premultiplied) {
        // QImage reports a failed allocation by being null, so the test below turns that into the
        // exception that Array2D users have to expect as well.
        destination = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (destination.isNull())
            throw std::bad_alloc();
    }
    gamma = within(gamma, 0.1f, 1.0f);
    alpha = within(alpha, 0.01f, 2.0f);
    beta = within(beta, 0.1f, 2.0f);
    saturation = within(saturation, 0.0f, 1.5f);
    noise = within(noise, 0.0f, 1.0f);

    const quint64 planeCols = quint64(cols), planeRows = quint64(rows);
    // The plan has to be refilled before prepareChannels, which already begins a step of it.
    plan.clearSteps();
    plan.build(ProgressSteps::tonemapOperator("fattal02"));
    // Receives the rebuilt luminance in the exponentiate step; gray keeps the original one for the
    // saturation step.
    Plane L(planeCols, planeRows);
    prepareChannels(source, gamma);
    if (isCanceled())
        return;
    // Number of finest pyramid levels whose own gradients fattalAttenuation leaves out of the
    // factors.
    detail = std::clamp(detail, 0, 3);

    float logAverage = 0, maxlum = 0, minlum = 0;
    luminanceStatistics(logAverage, maxlum, minlum);
    if (isCanceled())
        return;
    // A black picture has no luminance to take the log of relative to its maximum: it stays black.
    if (!(maxlum > 0.0f) || !std::isfinite(maxlum)) {
        destination = source.copy();
        return;
    }

    Plane H(planeCols, planeRows);
    {
        const auto range = stepRange("loglum");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("FattalLogluminance");
        // The run length is the number of samples, not of rows, so the kernel is given no width.
        runKernelN(&request, {{"level", pointerVariant(H.data)}, {"gray", pointerVariant(gray.data)}, {"maxlum", maxlum}},
                   cols * rows, range.first, range.second);
    }
    if (isCanceled())
        return;

    const int n = pyramidLevels(cols, rows);
    // Slots 1 to n - 1 own the coarser pyramid levels and slots n to 2n - 1 the gradient planes.
    // With n = 4 these are slots 1 to 3 and 4 to 7; slot 0 stays empty because level 0 is the
    // local H.
    std::vector<std::unique_ptr<Plane>> owned(size_t(2 * n));
    std::vector<Plane*> pyramid(size_t(n), nullptr), gradients(size_t(n), nullptr);
    std::vector<float> averages(size_t(n), 0.0f);
    Plane FI(planeCols, planeRows);
    pyramid[0] = &H;
    // Empty level planes owned here; the pyramid step gives them their sizes.
    for (int k = 1; k < n; ++k) {
        owned[size_t(k)] = std::make_unique<Plane>();
        pyramid[size_t(k)] = owned[size_t(k)].get();
    }
    fattalPyramid(H, pyramid.data(), n);
    if (isCanceled())
        return;
    {
        const auto range = stepRange("gradient");
        WeightedStepPlan local(range.first, range.second);
        // The loop goes from the finest level to the coarsest, hence -1; fattalAttenuation goes
        // the other way and passes 1.
        local.addDoublingSteps("grad", n, -1);
        local.update();
        for (int k = 0; k < n; ++k) {
            const Plane& level = *pyramid[size_t(k)];
            owned[size_t(n + k)].reset(new Plane(level.cols, level.rows));
            gradients[size_t(k)] = owned[size_t(n + k)].get();
            const auto step = local.beginStep("grad", k);
            averages[size_t(k)] = fattalGradients(level, *gradients[size_t(k)], k, int(step.first), int(step.second));
            if (isCanceled())
                return;
        }
    }
    fattalAttenuation(FI, gradients.data(), averages.data(), n, detail, alpha, beta, noise, true);
    // H stays: it is level 0.
    owned.clear();
    if (isCanceled())
        return;

    Plane Gx(planeCols, planeRows), Gy(planeCols, planeRows);
    {
        const auto range = stepRange("attenuate");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("FattalAttenuate");
        QVariantMap map = planeSizes(H);
        map.insert("src", pointerVariant(H.data));
        map.insert("fi", pointerVariant(FI.data));
        map.insert("dstx", pointerVariant(Gx.data));
        map.insert("dsty", pointerVariant(Gy.data));
        runKernelN(&request, map, rows, range.first, range.second);
    }
    if (isCanceled())
        return;
    Plane DivG(planeCols, planeRows);
    {
        const auto range = stepRange("divergence");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("FattalDivergence");
        QVariantMap map = planeSizes(H);
        map.insert("dst", pointerVariant(DivG.data));
        map.insert("srcx", pointerVariant(Gx.data));
        map.insert("srcy", pointerVariant(Gy.data));
        runKernelN(&request, map, rows, range.first, range.second);
    }
    if (isCanceled())
        return;
    {
        // The inner scope releases U as soon as L has been computed from it.
        Plane U(planeCols, planeRows);
        // Only begins the step; solvePoisson takes no range argument.
        stepRange("solvepde");
        // Gx is handed over as scratch and gets overwritten, which is possible only because the
        // divergence has already been taken from it.
        solvePoisson(DivG, U, Gx);
        if (isCanceled())
            return;
        const auto range = stepRange("exponentiate");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("FattalExponentiate");
        QVariantMap map = planeSizes(U);
        map.insert("dst", pointerVariant(L.data));
        map.insert("src", pointerVariant(U.data));
        // Fixed at 1 because the caller's gamma already acted in the table of prepareChannels;
        // passing it here would bring it in twice.
        map.insert("gamma", 1.0f);
        runKernelN(&request, map, rows, range.first, range.second);
    }
    if (isCanceled())
        return;

    float low = 0, high = 0;
    {
        const auto range = stepRange("minmaxpercent");
        // The limits are the 0.1 % and 99.5 % points, so a few extreme samples do not set the
        // scale. In a picture of a million pixels about 1000 lie below low and 5000 above high.
        percentileRange(L.data, cols, rows, 0.001f, &low, 0.995f, &high, range.first, range.second);
    }
    if (isCanceled())
        return;
    // Equal percentiles leave nothing to stretch (a picture of one colour rebuilds to a constant):
    // the picture stays as it is instead of becoming 0 / 0.
    const float spread = high - low;
    if (!(spread > 0.0f) || !std::isfinite(spread)) {
        destination = source.copy();
        return;
    }
    {
        const auto range = stepRange("cutoff");
        // This loop runs without a kernel request, so it reports its progress itself.
        setProgress(range.first);
        const quint64 count = L.elements();
        for (quint64 i = 0; i < count; ++i) {
            const float v = (L.data[i] - low) / spread;
            // With low 0.1 and high 0.6, a sample of 0.35 becomes 0.5 and one of 0.05 becomes -0.1
            // and is cut to 0. A sample of 0.85 becomes 1.5 and is kept: only the lower end is cut
            // here.
            L.data[i] = v <= 0.0f ? 0.0f : v;
        }
        setProgress(range.second);
    }
    {
        const auto range = stepRange("saturation");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("FattalSaturation");
        QVariantMap map = planeSizes(L);
        map.insert("red", pointerVariant(red.data));
        map.insert("green", pointerVariant(green.data));
        map.insert("blue", pointerVariant(blue.data));
        map.insert("gray", pointerVariant(gray.data));
        // The kernel gets the old luminance in gray and the new one in L. No separate output is
        // passed, so the new colours have to end up in red, green and blue, where writeResult
        // reads them.
        map.insert("calc", pointerVariant(L.data));
        map.insert("saturation", saturation);
        runKernelN(&request, map, rows, range.first, range.second);
    }
    if (isCanceled())
        return;
    // The size check in writeResult holds here: destination was given the size of source at the
    // start, and prepareChannels sized the planes from the same picture.
    writeResult(source, destination);
}

// T holds the blurred copy of the level before, and level k is the halved T. The pyramid itself
// thus keeps the levels as they were before their own blur.
void FilterTonemappingEngine::fattalPyramid(Array2D<float>& H, Array2D<float>** pyramid, int levels)
{
    const auto range = plan.beginStep("pyramid");
    WeightedStepPlan local(int(range.first), int(range.second));
    for (int i = 0; i < levels; ++i) {
        // The weight halves from level to level: with 3 levels it is 8, 4 and 2, so the blurs
        // weigh 48, 24 and 12 and the two reductions 12 and 6.
        const double weight = std::pow(2.0, levels - i);
        if (i > 0)
            local.addStep(QByteArray("downsample") + QByteArray::number(i), 3 * weight);
        local.addStep(QByteArray("gauss") + QByteArray::number(i), 6 * weight);
    }
    local.update();
    auto T = std::make_unique<Plane>(H.cols, H.rows);
    {
        const auto step = local.beginStep("gauss", 0);
        fattalBlur(H, *T, int(step.first), int(step.second));
        // Set here as well because fattalBlur just copies, without running a kernel, when a side
        // is 2 or less.
        setProgress(int(step.second));
    }
    for (int k = 1; k < levels && !isCanceled(); ++k) {
        const Plane& previous = *pyramid[k - 1];
        // Both sides round down, so 101 x 75 becomes 50 x 37 and then 25 x 18. Setting the size
        // must precede downsampleBox, which takes its row count from the destination.
        pyramid[k]->allocate(previous.cols >> 1, previous.rows / 2);
        const auto down = local.beginStep("downsample", k);
        downsampleBox(*T, *pyramid[k], int(down.first), int(down.second));
        setProgress(int(down.second));
        // The coarsest level is never blurred.
        if (k == levels - 1)
            break;
        // Replaces the previous blurred copy, which is no longer needed once level k has been made
        // from it.
        T = std::make_unique<Plane>(pyramid[k]->cols, pyramid[k]->rows);
        const auto gauss = local.beginStep("gauss", k);
        fattalBlur(*pyramid[k], *T, int(gauss.first), int(gauss.second));
        setProgress(int(gauss.second));
        if (isCanceled())
            break;
    }
}

void FilterTonemappingEngine::fattalBlur(const Array2D<float>& input, Array2D<float>& output, int from, int to)
{
    if (output.cols != input.cols || output.rows != input.rows)
        output.allocate(input.cols, input.rows);
    if (input.cols <= 2 || input.rows <= 2) {
        if (&input != &output)
            std::copy_n(input.data, input.elements(), output.data);
        return;
    }
    WeightedStepPlan local(from, to);
    local.build({{"blurx", 10}, {"blury", 10}});
    // The scratch plane stands between the two passes, which lets fattalAttenuation blur a plane
    // into itself.
    Plane S(input.cols, input.rows);
    QVariantMap map = planeSizes(input);
    map.insert("input", pointerVariant(input.data));
    map.insert("temp", pointerVariant(S.data));
    map.insert("dest", pointerVariant(output.data));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("FattalGaussblur");
    const auto x = local.beginStep("blurx");
    map.insert("pass", 0);
    runKernelN(&request, map, int(input.rows), int(x.first), int(x.second));
    if (isCanceled())
        return;
    const auto y = local.beginStep("blury");
    // Overwrites the pass number in the same map. The second pass is split by columns instead of
    // rows and may start only when the first has covered the whole plane; a cancel between the two
    // leaves the output without a finished blur.
    map.insert("pass", 1);
    runKernelN(&request, map, int(input.cols), int(y.first), int(y.second));
}

// The destination must already have its final size, as that decides how many rows are run.
void FilterTonemappingEngine::downsampleBox(const Array2D<float>& source, Array2D<float>& destination, int from,
                                            int to)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapDownsample");
    runKernelN(&request,
               {{"src", pointerVariant(source.data)}, {"dst", pointerVariant(destination.data)},
                {"width", int(destination.cols)}, {"height", int(destination.rows)}, {"swidth", int(source.cols)},
                {"sheight", int(source.rows)}},
               int(destination.rows), from, to);
}

// Both sizes are passed because the ratio need not be exactly 2: a level 50 samples wide may have
// come from one of 101. The destination must be allocated beforehand.
void FilterTonemappingEngine::upsampleNearest(const Array2D<float>& source, Array2D<float>& destination, int from,
                                              int to)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapUpsample");
    runKernelN(&request,
               {{"src", pointerVariant(source.data)}, {"dst", pointerVariant(destination.data)},
                {"width", int(destination.cols)}, {"height", int(destination.rows)}, {"swidth", int(source.cols)},
                {"sheight", int(source.rows)}},
               int(destination.rows), from, to);
}

float FilterTonemappingEngine::fattalGradients(const Array2D<float>& level, Array2D<float>& gradient, int k,
                                               int from, int to)
{
    // Samples of level k lie 2^k pixels of level 0 apart, so the two neighbours around a sample
    // are 2^(k + 1) apart: 2 at level 0 and 16 at level 3.
    const float divider = std::pow(2.0f, float(k + 1));
    // The kernel reaches this total through a bare pointer, so its type has to match what the
    // kernel expects.
    double sum = 0;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("FattalGradients");
    QVariantMap map = planeSizes(level);
    map.insert("src", pointerVariant(level.data));
    map.insert("dst", pointerVariant(gradient.data));
    map.insert("grad", pointerVariant(&sum));
    map.insert("divider", divider);
    runKernelN(&request, map, int(level.rows), from, to);
    // The sample count is not 0 for the levels fattal builds: level 0 has at least 2 samples a
    // side and coarser levels at least 8.
    return float(sum) / float(level.cols * level.rows);
}

// Works from the coarsest level down to level 0, where the factors are the caller's FI. With
// multiply on, the factors of a level are enlarged and blurred into the next finer plane, which
// then takes in its own gradients. After a cancel FI is incomplete, so the caller has to check
// before using it.
void FilterTonemappingEngine::fattalAttenuation(Array2D<float>& FI, Array2D<float>** gradients,
                                                const float* averages, int levels, int detail, float alpha,
                                                float beta, float noise, bool multiply)
{
    std::vector<std::unique_ptr<Plane>> owned(static_cast<size_t>(levels));
    std::vector<Plane*> factors(size_t(levels), nullptr);
    const int top = levels - 1;
    if (levels == 1) {
        // With a single level the coarsest plane is also the result, so no plane of its own is
        // made.
        factors[0] = &FI;
    } else {
        owned[size_t(top)] = std::make_unique<Plane>(gradients[top]->cols, gradients[top]->rows);
        factors[size_t(top)] = owned[size_t(top)].get();
    }
    if (multiply)
        std::fill_n(factors[size_t(top)]->data, factors[size_t(top)]->elements(), 1.0f);

    const auto range = plan.beginStep("fimatrix");
    WeightedStepPlan local(int(range.first), int(range.second));
    local.addDoublingSteps("grad", levels, 1);
    local.update();
    for (int k = top; k >= 0; --k) {
        // Steps are numbered in running order, so with 4 levels the coarsest, k = 3, takes step 0.
        const auto step = local.beginStep("grad", top - k);
        WeightedStepPlan inner(int(step.first), int(step.second));
        inner.append({{"apply", 10}, {"upsample", 10}, {"blur", 10}});
        inner.update();
        Plane& factor = *factors[size_t(k)];
        // With multiply on, detail 2 and 4 levels, levels 0 and 1 skip the kernel and just pass on
        // the enlarged factors of level 2. The coarsest level is not skipped, so a one-level
        // picture is attenuated even with detail 3.
        if (!(k < detail && k != top && multiply)) {
            const auto apply = inner.beginStep("apply");
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("FattalApplyGradients");
            QVariantMap map = planeSizes(factor);
            map.insert("src", pointerVariant(gradients[k]->data));
            map.insert("dst", pointerVariant(factor.data));
            map.insert("avggrad", averages[k]);
            map.insert("alfa", alpha);
            map.insert("beta", beta);
            map.insert("noise", noise);
            map.insert("newfattal", multiply);
            runKernelN(&request, map, int(factor.rows), int(apply.first), int(apply.second));
        }
        if (isCanceled())
            break;
        // The next finer plane has to exist before the upsampling below writes to it, and it takes
        // its size from the gradients of that level.
        if (k == 1) {
            factors[0] = &FI;
        } else if (k >= 2) {
            owned[size_t(k - 1)] = std::make_unique<Plane>(gradients[k - 1]->cols, gradients[k - 1]->rows);
            factors[size_t(k - 1)] = owned[size_t(k - 1)].get();
        }
        if (k > 0 && multiply) {
            const auto up = inner.beginStep("upsample");
            upsampleNearest(factor, *factors[size_t(k - 1)], int(up.first), int(up.second));
            if (isCanceled())
                break;
            const auto blur = inner.beginStep("blur");
            // Smooths the blocks left by the nearest-neighbour enlargement, in place, before the
            // next round applies the gradients of level k - 1.
            fattalBlur(*factors[size_t(k - 1)], *factors[size_t(k - 1)], int(blur.first), int(blur.second));
            if (isCanceled())
                break;
        }
    }
}
