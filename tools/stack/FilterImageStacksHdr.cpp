/*
 * Turns images into float matrices and fuses a stack of exposures into one picture. mergeHdr runs
 * every frame through the HDR filter as 8-bit data, then hands the float copies to fuseExposures,
 * which weights the frames per pixel and blends them level by level in pyramids so that changes of
 * weight leave no hard seams. The kernels mostly take a bare data address and a width, so the
 * matrices must be continuous. fuseExposures uses up the frames it is given: they are scaled,
 * turned into detail levels and summed in place.
 */
#include "tools/stack/FilterImageStacksWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/workers/FilterHDR.h"
#include "editor/workers/ToneMappingSettings.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

namespace {

std::pair<int, int> range(WeightedStepPlan& plan, const char* name, int index = -1)
{
    const auto r = plan.beginStep(QByteArray(name), index);
    return {int(r.first), int(r.second)};
}

// A matrix that holds data (the fusion's empty result levels do not).
bool hasData(const cv::Mat& m)
{
    return m.data && m.total() > 0 && m.dims > 0;
}

} // namespace

// Yields one CV_32FC3 matrix per image, in the same order. A null image still adds an empty
// matrix, so indices into the result match those of the input.
std::vector<cv::Mat> FilterImageStacksWorker::convertImages(const QVector<QImage>& images, int from, int to)
{
    WeightedStepPlan plan(from, to);
    plan.addNumberedSteps("conv", images.size(), 10);
    plan.update();
    std::vector<cv::Mat> result;
    result.reserve(size_t(images.size()));
    for (int i = 0; i < images.size(); ++i) {
        const QImage image = images.at(i).convertToFormat(QImage::Format_ARGB32);
        cv::Mat matrix = cv::Mat::zeros(image.height(), image.width(), CV_32FC3);
        const auto r = range(plan, "conv", i);
        if (!image.isNull()) {
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("HDRConvertImage");
            request.setSourceImage(image);
            runKernelRows(&request, {{"dst", pointerValue(matrix.ptr<float>())}}, true, r.first, r.second);
        }
        result.push_back(matrix);
    }
    return result;
}

// Works in place, and only on continuous CV_32FC3 data; anything else is left as it was. The
// kernel finds its rows from the width alone, which would go wrong with padding between rows.
void FilterImageStacksWorker::scaleArray(cv::Mat& matrix, float factor, int from, int to)
{
    if (matrix.type() != CV_32FC3 || !matrix.isContinuous())
        return;
    runKernel("HDRMultiply", {{"src", pointerValue(matrix.data)}, {"width", matrix.cols}, {"value", factor}},
              matrix.rows, from, to);
}

// Returns the n input frames as images, followed by the fused one. With no frames, or after a
// cancel, fused stays empty and so does the result.
QVector<QImage> FilterImageStacksWorker::mergeHdr(const std::vector<cv::Mat>& matrices, int from, int to)
{
    const int n = int(matrices.size());
    WeightedStepPlan plan(from, to);
    plan.addNumberedSteps("hdr", n, 1);
    plan.addStep("merge", 100);
    plan.addNumberedSteps("result", n + 1, 10);
    plan.update();

    std::vector<cv::Mat> frames;
    frames.reserve(matrices.size());
    for (int i = 0; i < n; ++i) {
        const cv::Mat& input = matrices[size_t(i)];
        const auto r = range(plan, "hdr", i);
        WeightedStepPlan sub(r.first, r.second);
        sub.build({{"convert1", 10}, {"process", 10}, {"convert2", 10}});

        const auto c1 = range(sub, "convert1");
        // The filter works on three bytes per pixel, hence the detour from float to 8-bit and
        // back. The input matrix is not written to, because it is shown again among the results.
        cv::Mat bytes(input.rows, input.cols, CV_8UC3);
        runKernel("HDRArrayConvert",
                  {{"stype", input.type()}, {"dtype", CV_8UC3}, {"src", pointerValue(input.data)},
                   {"dst", pointerValue(bytes.data)}, {"width", input.cols}, {"channels", input.channels()}},
                  input.rows, c1.first, c1.second);

        const auto p = range(sub, "process");
        {
            auto filter = std::make_unique<FilterHDR>();
            // Sharing the controller puts the nested filter under the same run as this worker. It
            // must be set before processBuffer, which does the work in place on bytes.
            filter->setController(controller());
            ToneMappingSettings settings;
            settings.bytesPerPixel = 3;
            settings.scales[0].strength = 35.0f;
            // A fixed radius: the editor's HDR filter scales it with the image instead.
            settings.scales[0].radius = 18.0f;
            filter->setSettings(settings);
            filter->processBuffer(bytes.data, bytes.cols, bytes.rows, p.first, p.second);
        }

        const auto c2 = range(sub, "convert2");
        cv::Mat processed(input.rows, input.cols, CV_32FC3);
        runKernel("HDRArrayConvert",
                  {{"stype", CV_8UC3}, {"dtype", CV_32FC3}, {"src", pointerValue(bytes.data)},
                   {"dst", pointerValue(processed.data)}, {"width", input.cols}, {"channels", input.channels()}},
                  input.rows, c2.first, c2.second);
        frames.push_back(processed);
    }

    const auto merge = range(plan, "merge");
    cv::Mat fused;
    // fuseExposures divides by 255 before it blends, so its result is multiplied by 255 below to
    // return to the range toImage is given for the other frames.
    fuseExposures(frames, fused, merge.first, merge.second);
    cv::Mat scaled;
    if (!fused.empty())
        scaled = fused * 255.0f;
    if (isCanceled() || scaled.empty())
        return {};

    QVector<QImage> result;
    for (int i = 0; i < n; ++i) {
        const auto r = range(plan, "result", i);
        result.append(toImage(matrices[size_t(i)], r.first, r.second));
    }
    const auto last = range(plan, "result", n);
    result.append(toImage(scaled, last.first, last.second));
    return result;
}

// Needs frames of one size and channel count; the first one sets both. The work takes two passes
// over the stack, since a weight can be normalised only when the weights of all frames are summed.
// On empty input or a cancel it returns without creating output, which the caller can tell by its
// being empty.
void FilterImageStacksWorker::fuseExposures(std::vector<cv::Mat>& frames, cv::OutputArray output, int from, int to)
{
    if (frames.empty() || frames.front().empty())
        return;
    const int n = int(frames.size());
    const int rows = frames.front().rows;
    const int cols = frames.front().cols;
    const int channels = frames.front().channels();
    // Halvings until the shorter side is down to about one pixel: for 1000 rows, log2 is 9.97 and
    // is cut to 9 levels. A side of 1 gives 0 levels, and the blend then works on the frames
    // themselves.
    const int levels = int(logf(float(std::min(rows, cols))) / logf(2.0f));

    WeightedStepPlan plan(from, to);
    plan.addNumberedSteps("merge1", n, 100);
    plan.addNumberedSteps("merge2", n, 100);
    plan.addNumberedSteps("merge3", levels, 10);
    plan.update();

    // Shared by the weight kernel calls of all frames and used as the divisor in the second pass,
    // so it must be zero at the start and complete before that pass.
    cv::Mat weightSum = cv::Mat::zeros(rows, cols, CV_32F);
    std::vector<cv::Mat> weights(static_cast<size_t>(n));

    for (int k = 0; k < n; ++k) {
        if (isCanceled())
            return;
        cv::Mat& frame = frames[size_t(k)];
        const auto r = range(plan, "merge1", k);
        WeightedStepPlan sub(r.first, r.second);
        sub.build({{"convert", 2}, {"gray", 6}, {"laplacian", 26}, {"weight", 40}});

        const auto convert = range(sub, "convert");
        scaleArray(frame, 1.0f / 255.0f, convert.first, convert.second);

        const auto grayRange = range(sub, "gray");
        cv::Mat gray;
        if (frame.channels() == 3)
            toGray(frame, gray, grayRange.first, grayRange.second);
        else
            gray = frame.clone();

        const auto lap = range(sub, "laplacian");
        cv::Mat contrast;
        // The sign of the Laplacian only tells which side of an edge a pixel is on, so the
        // absolute value is kept: -0.3 and 0.3 are equal contrast. OpenCV reports no progress, so
        // it is set by hand afterwards.
        cv::Laplacian(gray, contrast, CV_32F, 1, 1.0, 0.0, cv::BORDER_DEFAULT);
        contrast = cv::abs(contrast);
        setProgress(lap.second);

        const auto w = range(sub, "weight");
        weights[size_t(k)] = cv::Mat::zeros(rows, cols, CV_32F);
        runKernel("HDRCalcsWeights",
                  {{"src", pointerValue(frame.data)}, {"contrast", pointerValue(contrast.data)},
                   {"weight", pointerValue(weights[size_t(k)].data)}, {"weight_sum", pointerValue(weightSum.data)},
                   {"width", cols}, {"channels", channels}, {"wcon", 1.0f}, {"wsat", 1.0f}, {"wexp", 0.0f}},
                  rows, w.first, w.second);
    }
    if (isCanceled())
        return;

    // One more entry than levels, for the coarse remainder. The entries stay empty until the first
    // frame fills them.
    std::vector<cv::Mat> result(size_t(levels) + 1);
    for (int k = 0; k < n; ++k) {
        if (isCanceled())
            return;
        const auto r = range(plan, "merge2", k);
        WeightedStepPlan sub(r.first, r.second);
        sub.addStep("div", 6);
        sub.addStep("pyramid1", 6);
        sub.addStep("pyramid2", 5);
        sub.addNumberedSteps("pyramid3", levels, 5);
        sub.addNumberedSteps("merge", levels + 1, 2);
        sub.update();

        const auto div = range(sub, "div");
        cv::Mat& weight = weights[size_t(k)];
        // Makes the weights relative: sums of 0.2 and 0.6 over two frames become 0.25 and 0.75,
        // which keeps the brightness of the blend.
        cv::divide(weight, weightSum, weight, 1.0);
        setProgress(div.second);

        const auto p1 = range(sub, "pyramid1");
        std::vector<cv::Mat> g;
        // g[0] shares its pixels with frames[k], so the subtraction below overwrites the frame as
        // well.
        buildPyramid(frames[size_t(k)], g, levels, p1.first, p1.second);
        const auto p2 = range(sub, "pyramid2");
        std::vector<cv::Mat> wp;
        buildPyramid(weight, wp, levels, p2.first, p2.second);

        // Turns the blurred levels into detail levels by subtracting the enlarged next one. The
        // loop must go upwards: g[j + 1] has to be still unsubtracted when it is enlarged. The
        // last level is left whole and carries the overall brightness.
        for (int j = 0; j < levels; ++j) {
            if (isCanceled())
                return;
            const auto p3 = range(sub, "pyramid3", j);
            WeightedStepPlan step(p3.first, p3.second);
            step.build({{"up", 10}, {"minus", 10}});
            const auto up = range(step, "up");
            cv::Mat expanded;
            // The finer level's size is passed because doubling misses odd sizes: 135 rows shrink
            // to 68, and 68 doubled is 136.
            pyramidUp(g[size_t(j + 1)], expanded, g[size_t(j)].size(), up.first, up.second);
            const auto minus = range(step, "minus");
            runKernel("HDRArrayOperator",
                      {{"type", QStringLiteral("minus")}, {"dst", pointerValue(g[size_t(j)].data)},
                       {"src", pointerValue(expanded.data)}, {"width", expanded.cols},
                       {"channels", expanded.channels()}},
                      expanded.rows, minus.first, minus.second);
        }

        for (int j = 0; j <= levels; ++j) {
            const auto m = range(sub, "merge", j);
            WeightedStepPlan step(m.first, m.second);
            step.build({{"apply", 10}, {"add", 10}});
            if (isCanceled())
                return;
            cv::Mat& level = g[size_t(j)];
            const auto apply = range(step, "apply");
            runKernel("HDRApplyWeights",
                      {{"image", pointerValue(level.data)}, {"weight", pointerValue(wp[size_t(j)].data)},
                       {"width", level.cols}},
                      level.rows, apply.first, apply.second);
            const auto add = range(step, "add");
            if (hasData(result[size_t(j)])) {
                runKernel("HDRArrayOperator",
                          {{"type", QStringLiteral("add")}, {"dst", pointerValue(result[size_t(j)].data)},
                           {"src", pointerValue(level.data)}, {"width", level.cols}, {"channels", level.channels()}},
                          level.rows, add.first, add.second);
            } else {
                // The first frame's level becomes the running sum without a copy, and later frames
                // are added into those same pixels.
                result[size_t(j)] = level;
            }
        }
    }

    // Rebuilds the picture from coarse to fine. Each level must have received its coarser
    // neighbour before it is enlarged itself, so the order cannot be turned round; the finished
    // picture ends up in result[0].
    for (int j = levels; j >= 1; --j) {
        if (isCanceled())
            return;
        const auto r = range(plan, "merge3", levels - j);
        WeightedStepPlan step(r.first, r.second);
        step.build({{"up", 10}, {"add", 10}});
        const auto up = range(step, "up");
        cv::Mat expanded;
        pyramidUp(result[size_t(j)], expanded, result[size_t(j - 1)].size(), up.first, up.second);
        const auto add = range(step, "add");
        runKernel("HDRArrayOperator",
                  {{"type", QStringLiteral("add")}, {"dst", pointerValue(result[size_t(j - 1)].data)},
                   {"src", pointerValue(expanded.data)}, {"width", expanded.cols}, {"channels", expanded.channels()}},
                  expanded.rows, add.first, add.second);
    }

    // result[0] shares pixels with the first frame, so the copy gives the caller a matrix of its
    // own.
    output.create(rows, cols, CV_32FC(channels));
    result[0].copyTo(output);
}
