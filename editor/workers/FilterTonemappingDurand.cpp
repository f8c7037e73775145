/*
 * Splits the picture's log intensity into a smooth base layer and what remains, and compresses the
 * range of the base to the wanted contrast. The engine's planes pass through a chain of row
 * kernels: intensity, logarithm, bilateral blur, percentile range, application. Each stage reads
 * what the one before it wrote, so the order is fixed and a cancel is checked after each. The
 * bilateral filter and the percentile search keep to their arguments and their own progress range,
 * so other operators can call them as well.
 */
#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "editor/workers/BilateralFilter_32f_Invoker.h"
#include "imageworker/ImagePointer.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

// Durand and Dorsey's fast bilateral tone mapping, with the engine's bilateral filter of a float
// plane and the percentile range the Fattal operator also reads.

namespace {

// Stored actions bring these back: NaN and infinities read as 0, the rest stays in the page's
// range.
float within(float v, float low, float high)
{
    return std::isfinite(v) ? std::clamp(v, low, high) : std::clamp(0.0f, low, high);
}

} // namespace

void FilterTonemappingEngine::durand(const QImage& image, QImage& destination, float gamma, float sigmas,
                                     float sigmar, float contrast)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Leaves the destination as the caller passed it; a cancel in the stages below does the same.
    if (source.isNull())
        return;
    gamma = within(gamma, 0.1f, 1.0f);
    sigmas = within(sigmas, 0.0f, 100.0f);
    sigmar = within(sigmar, 0.01f, 1.0f);
    contrast = within(contrast, 0.0f, 10.0f);

    plan.clearSteps();
    plan.build(ProgressSteps::tonemapOperator("durand"));
    prepareChannels(source, gamma);
    if (isCanceled())
        return;
    const int w = int(red.cols), h = int(red.rows);
    Array2D<float> intensity(red.cols, red.rows);
    Array2D<float> base(red.cols, red.rows);

    // The first kernel gets the address of this value and the second gets the value itself, so the
    // intensity pass must be finished before the logarithm pass is set up.
    float minpos = 1e10f;
    {
        const auto range = stepRange("intensity");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DurandIntensity");
        runKernelN(&request,
                   {{"dst", pointerVariant(intensity.data)}, {"red", pointerVariant(red.data)},
                    {"green", pointerVariant(green.data)}, {"blue", pointerVariant(blue.data)},
                    {"minpos", pointerVariant(&minpos)}, {"width", w}, {"height", h}},
                   h, range.first, range.second);
    }
    if (isCanceled())
        return;
    {
        const auto range = stepRange("logval");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DurandLog");
        runKernelN(&request,
                   {{"dst", pointerVariant(intensity.data)}, {"red", pointerVariant(red.data)},
                    {"green", pointerVariant(green.data)}, {"blue", pointerVariant(blue.data)},
                    {"minpos", double(minpos)}, {"width", w}, {"height", h}},
                   h, range.first, range.second);
    }
    if (isCanceled())
        return;
    {
        const auto range = stepRange("blur");
        // By position, sigmas weights differences in value and sigmar weights distance. Since
        // sigmar is at most 1, the window never grows beyond 5 by 5 pixels.
        bilateralFilter(intensity, base, sigmas, sigmar, range.first, range.second);
    }
    if (isCanceled())
        return;
    float lo = 0, hi = 0;
    {
        const auto range = stepRange("minmax");
        // The 1 % and 99 % points are used rather than the extremes, so a few stray pixels do not
        // set the range.
        percentileRange(base.data, w, h, 0.01f, &lo, 0.99f, &hi, range.first, range.second);
    }
    if (isCanceled())
        return;
    // Scales the range of the base to contrast: with lo = -3, hi = 1 and contrast 4 the factor is
    // 1, with contrast 2 it is 0.5.
    const float cf = contrast / (hi - lo);
    if (!std::isfinite(cf)) {
        // A base layer whose percentiles meet has no range to compress: an infinite factor would
        // turn every colour into NaN, that is black. The picture stays as it is.
        destination = source.copy();
        return;
    }
    {
        const auto range = stepRange("apply");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DurandApply");
        runKernelN(&request,
                   {{"input", pointerVariant(intensity.data)}, {"base", pointerVariant(base.data)},
                    {"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                    {"blue", pointerVariant(blue.data)}, {"cf", double(cf)}, {"minb", double(lo)}, {"width", w},
                    {"height", h}},
                   h, range.first, range.second);
    }
    if (isCanceled())
        return;
    writeResult(source, destination);
}

// Blurs one float plane while keeping its edges, by weighting each tap with a table for distance
// and one for difference in value. Missing planes or planes of different size make it return with
// the destination unwritten.
void FilterTonemappingEngine::bilateralFilter(const Array2D<float>& source, Array2D<float>& destination,
                                              float sigmaColor, float sigmaSpace, int progressFrom, int progressTo)
{
    if (!source.data || !destination.data || source.cols != destination.cols || source.rows != destination.rows)
        return;
    const int w = int(source.cols), h = int(source.rows);
    const int cn = 1;
    // Both matrices wrap the planes without copying, so whatever is written to dst lands in the
    // destination plane.
    const cv::Mat src(h, w, CV_32FC1, source.data);
    cv::Mat dst(h, w, CV_32FC1, destination.data);
    WeightedStepPlan local(progressFrom, progressTo);
    local.build({{"minmax", 15}, {"border", 12}, {"patch", 10}, {"blur", 93}});

    // Written as a negated comparison so that NaN is caught together with 0 and negative values. A
    // sigmas of 0 from durand() thus filters with 1.
    if (!(sigmaColor > 0.0f))
        sigmaColor = 1.0f;
    if (!(sigmaSpace > 0.0f))
        sigmaSpace = 1.0f;
    // A wider window than the plane would only repeat its reflection; the operators pass a
    // spatial sigma of at most 1.
    const int radius = std::clamp(int(std::floor(1.5f * std::min(sigmaSpace, 1000.0f) + 0.5f)), 1, 1500);

    float minimum = 0, maximum = 0;
    {
        const auto mm = local.beginStep("minmax");
        minMax(source.data, w, h, minimum, maximum, int(mm.first), int(mm.second));
    }
    // A flat plane has nothing to smooth, and the bin scale below would divide by a range of
    // nearly zero.
    if (std::abs(maximum - minimum) < 1.1920929e-7f) {
        src.copyTo(dst);
        return;
    }

    cv::Mat temp;
    const auto borderRange = local.beginStep("border");
    // The margin lets taps around an edge pixel stay inside the buffer. The mirror does not repeat
    // the edge itself: a row a b c d with radius 2 becomes c b a b c d c b.
    cv::copyMakeBorder(src, temp, radius, radius, radius, radius, cv::BORDER_REFLECT_101);
    setProgress(int(borderRange.second));
    const auto patchRange = local.beginStep("patch");
    // Works on the padded copy, so the source plane keeps its NaN values.
    cv::patchNaNs(temp, double(-5.0f * sigmaColor));
    setProgress(int(patchRange.second));

    // Range weights by value difference, 4096 bins over the plane's own range.
    const int bins = cn * BilateralFilter_32f_Invoker::kBinsPerChannel;
    std::vector<float> expLUT(size_t(bins) + 2, 0.0f);
    // Converts a difference in value to a table position. Over a range of 8, 4096 bins give 512
    // per unit, so a difference of 1 is entry 512 and, with sigmaColor 1, weighs exp(-0.5), about
    // 0.61.
    const float scale = float(bins) / ((maximum - minimum) * float(cn));
    const double colorCoeff = -0.5 / (double(sigmaColor) * double(sigmaColor));
    float last = 1.0f;
    for (int i = 0; i < bins + 2; ++i) {
        // Once a weight has underflowed to 0 the later ones would be 0 too, and the vector already
        // holds zeros there.
        if (!(last > 0.0f))
            break;
        const float alpha = float(i) / scale;
        expLUT[size_t(i)] = float(std::exp(double(alpha * alpha) * colorCoeff));
        last = expLUT[size_t(i)];
    }

    // Taps inside the circle of the radius, row offsets outside, column offsets inside.
    const double spaceCoeff = -0.5 / (double(sigmaSpace) * double(sigmaSpace));
    const int d = 2 * radius + 1;
    std::vector<float> spaceWeight(size_t(d) * size_t(d));
    std::vector<int> spaceOfs(size_t(d) * size_t(d));
    // Row length in floats, taken from the padded copy, since the offsets are steps within that
    // buffer. For a plane 100 wide with radius 2 it is 104, and the tap one row up and two to the
    // right is -104 + 2 = -102.
    const int rowLength = int(temp.step / sizeof(float));
    int maxk = 0;
    for (int i = -radius; i <= radius; ++i)
        for (int j = -radius; j <= radius; ++j) {
            const double r = std::sqrt(double(i) * i + double(j) * j);
            // Drops the corners of the square: radius 1 keeps 5 of 9 taps, radius 2 keeps 13 of
            // 25. Only the first maxk entries of both arrays are valid.
            if (r > radius)
                continue;
            spaceWeight[size_t(maxk)] = float(std::exp(r * r * spaceCoeff));
            spaceOfs[size_t(maxk)] = i * rowLength + j * cn;
            ++maxk;
        }

    // The invoker is given pointers to local buffers, so these must stay alive and unchanged until
    // runKernelN() returns.
    BilateralFilter_32f_Invoker body(cn, radius, maxk, spaceOfs.data(), &temp, &dst, scale, spaceWeight.data(),
                                     expLUT.data());
    const auto blurRange = local.beginStep("blur");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapBilateral");
    runKernelN(&request, {{"invoker", pointerVariant(static_cast<cv::ParallelLoopBody*>(&body))}}, h,
               int(blurRange.first), int(blurRange.second));
}

// Finds two percentiles from one histogram instead of sorting. Invalid arguments leave both
// results unwritten, so callers should set them beforehand, as durand() does.
void FilterTonemappingEngine::percentileRange(const float* values, int width, int height, float pLow, float* low,
                                              float pHigh, float* high, int progressFrom, int progressTo)
{
    if (!values || !low || !high || width <= 0 || height <= 0)
        return;
    const qint64 n = qint64(width) * qint64(height);
    WeightedStepPlan local(progressFrom, progressTo);
    local.build({{"minmax", 10}, {"hist", 10}});
    float minimum = 0, maximum = 0;
    {
        const auto mm = local.beginStep("minmax");
        minMax(values, width, height, minimum, maximum, int(mm.first), int(mm.second));
    }
    local.beginStep("hist");
    const float spread = maximum - minimum;
    // Equal points make the factor in durand() infinite or NaN, which leads it to keep the picture
    // as it is.
    if (spread == 0.0f || !std::isfinite(spread)) {
        // No spread (or none that a histogram can hold): both points are the smallest value.
        *low = *high = minimum;
        return;
    }
    const int bins = int(std::min<qint64>(n, 65536));
    // Maps the smallest value to bin 0 and the largest to the last bin. There are at least two
    // bins here, because a single pixel has no spread and has already returned.
    const float t = float(bins - 1) / spread;
    std::vector<qint64> counts(size_t(bins), 0);
    for (qint64 i = 0; i < n; ++i) {
        const float f = (values[i] - minimum) * t;
        // NaN values count in the first bin; nothing lands past the last.
        const int b = f >= 1.0f ? std::min(int(f), bins - 1) : 0;
        ++counts[size_t(b)];
    }
    // One walk for both points: the high one continues where the low one stopped.
    int b = 0;
    // Holds the number of values in the bins before b, while running includes bin b.
    qint64 below = 0;
    qint64 running = counts[0];
    // Interpolates inside the bin where the running count reaches the target. For the values 0, 1,
    // 2, 3, 4 there are five bins and t = 1; p = 0.5 gives target 2.5, reached in bin 2 with 2
    // values below, so the result is 2 + 0.5 = 2.5. The walk never goes back, so pLow must not
    // exceed pHigh.
    auto point = [&](float p) {
        const float target = float(n) * p;
        if (!(target > 0.0f))
            return minimum;
        while (float(running) < target && b + 1 < bins) {
            below = running;
            ++b;
            running += counts[size_t(b)];
        }
        const double inBin = counts[size_t(b)] > 0 ? (double(target) - double(below)) / double(counts[size_t(b)]) : 0.0;
        return float(double(minimum) + (double(b) + inBin) / double(t));
    };
    *low = point(pLow);
    *high = point(pHigh);
}
