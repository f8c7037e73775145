/*
 * Improves photos of documents along one of several routes picked by "type". The document route
 * estimates the paper behind the ink, blends the source with it twice and mixes the results; the
 * text route makes a black and white mask and lightens the source through it. The shadow route
 * clusters colours block by block on a reduced copy, turns them into a map of the local paper
 * colour and evens out the photo with it. The document background is the one stage kept in the
 * cache. Most steps run as kernels that get local buffers by address, so those buffers must
 * outlive each run.
 */
#include "editor/color/FilterEnhanceScansWorker.h"

#include "common/pickers/Lut.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/kernels/ShadowMapClustering.h"
#include "imageworker/ImagePointer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

int from(const std::pair<double, double>& range)
{
    return int(range.first);
}

int to(const std::pair<double, double>& range)
{
    return int(range.second);
}

// Stored maps are outside input: every number is kept to the page's 0..100 before it becomes an
// int (NaN and infinities read as 0), so window sizes and percentages stay what the page can set.
int percent(const QVariantMap& parameters, const char* key)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    return std::isfinite(v) ? int(std::clamp(v, 0.0, 100.0)) : 0;
}

} // namespace

FilterEnhanceScansWorker::FilterEnhanceScansWorker() = default;

FilterEnhanceScansWorker::~FilterEnhanceScansWorker()
{
    m_cache.clear();
}

void FilterEnhanceScansWorker::resetCache(const QVariant&)
{
    m_cache.clear();
}

// Compares the GPU error count with the one process stored at the start, so it has a meaning only
// within a run of process.
bool FilterEnhanceScansWorker::runFailed() const
{
    return isCanceled() || (controller() && controller()->gpuErrors() != m_gpuErrorsAtStart);
}

QImage FilterEnhanceScansWorker::process(const QImage& input, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    m_gpuErrorsAtStart = controller() ? controller()->gpuErrors() : 0;
    // A missing type means 0, the coloured document; a number without a case of its own returns an
    // unchanged copy.
    switch (parameters.value(QStringLiteral("type"), 0).toInt()) {
    case 0:
        return enhanceDocument(source, parameters, false, progressFrom, progressTo);
    case 1:
        return enhanceDocument(source, parameters, true, progressFrom, progressTo);
    case 2:
        return enhanceText(source, parameters, progressFrom, progressTo);
    case 3:
        return grayScale(source, progressFrom, progressTo);
    case 5:
        return removeShadows(source, parameters, progressFrom, progressTo);
    default:
        return source.copy();
    }
}

// The source is the base and the pattern the upper layer, at full alpha. The pattern is passed by
// address and has to live until the call returns. A null result means that the output could not be
// allocated.
QImage FilterEnhanceScansWorker::blendWithPattern(const QImage& source, const QImage& pattern,
                                                  const QString& blendMode, int progressFrom, int progressTo)
{
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return output;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blend");
    request.setImages(source, output);
    runKernelRows(&request, {{"pattern", pointerVariant(&pattern)}, {"blendMode", blendMode}, {"alpha", 100}}, true,
                  progressFrom, progressTo);
    return output;
}

QImage FilterEnhanceScansWorker::invert(const QImage& image, int progressFrom, int progressTo)
{
    QImage output(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return output;
    Lut lut;
    // The same falling ramp for all three channels: 0 becomes 255 and 200 becomes 55.
    for (int i = 0; i < 256; ++i)
        lut.red[i] = lut.green[i] = lut.blue[i] = uchar(255 - i);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lut");
    request.setImages(image, output);
    runKernelRows(&request, {{"lutRgb", pointerVariant(&lut)}}, true, progressFrom, progressTo);
    return output;
}

// Returns the background still as a negative, which is what the two blends in enhanceDocument
// expect. The first tenth of the progress goes to inverting, the rest to eroding.
QImage FilterEnhanceScansWorker::prepareBackground(const QImage& source, const QVariantMap& parameters,
                                                   int progressFrom, int progressTo)
{
    ++m_backgroundRuns;
    const int mid = progressFrom + int((progressTo - progressFrom) * 0.1);
    const QImage negative = invert(source, progressFrom, mid);
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (negative.isNull() || output.isNull())
        return QImage();
    // Eroding the negative widens the bright paper of the positive over the dark ink.
    const double kernelSize = (percent(parameters, "amount") + 10) / 10.0;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ErodeGray");
    request.setImages(negative, output);
    runKernelRows(&request, {{"kernelSize", kernelSize}}, true, mid, progressTo);
    return output;
}

QImage FilterEnhanceScansWorker::grayScale(const QImage& source, int progressFrom, int progressTo)
{
    FilterColorWorker colour;
    // The temporary worker runs under this worker's controller, so it belongs to the same run.
    colour.setController(controller());
    return colour.process(source, {{"mode", "GrayScale"}}, progressFrom, progressTo);
}

// The grey variant differs only in a last greyscale pass. Strength and shadow act after the
// background is made, so changing them reuses the cached one. A null image is returned when a
// picture cannot be allocated or the run is cancelled before the final mix.
QImage FilterEnhanceScansWorker::enhanceDocument(const QImage& source, const QVariantMap& parameters, bool grey,
                                                 int progressFrom, int progressTo)
{
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.append({{"prepare", 885}, {"darken", 115}, {"brighten", 116}, {"enhance", 154}, {"grayscale", 138}});
    // Taken out before update(), so the coloured variant spreads the whole range over the
    // remaining steps.
    if (!grey)
        plan.removeStep("grayscale", false);
    plan.update();
    // Holds the bounded amount, the one setting prepareBackground reads, and doubles as its
    // parameter map.
    const QVariantMap key{{"amount", percent(parameters, "amount")}};
    QImage background = m_cache.image(QStringLiteral("pre"), key, source.size());
    if (background.isNull()) {
        const auto range = plan.beginStep("prepare");
        background = prepareBackground(source, key, from(range), to(range));
        if (background.isNull())
            return QImage();
        // After a GPU error the background still serves this run, but it is not stored.
        if (!runFailed())
            m_cache.setImage(QStringLiteral("pre"), 0, key, background, source.size());
    } else {
        plan.removeStep("prepare", true);
    }
    if (isCanceled())
        return QImage();
    // Dividing by the local paper brightness whitens the paper and flattens the lighting.
    auto range = plan.beginStep("darken");
    // With the common colour dodge formula, paper of 200 has the negative 55 and becomes 200 * 255
    // / (255 - 55) = 255, while ink of 40 on it becomes 51.
    QImage darken = blendWithPattern(source, background, QStringLiteral("colordodge"), from(range), to(range));
    range = plan.beginStep("brighten");
    const QImage brighten = blendWithPattern(source, background, QStringLiteral("vividlight"), from(range), to(range));
    if (darken.isNull() || brighten.isNull() || isCanceled())
        return QImage();
    QVariantMap band = parameters;
    // These overwrite the raw values copied from the parameters, so the kernel gets numbers within
    // 0..100.
    band.insert(QStringLiteral("strength"), percent(parameters, "strength"));
    band.insert(QStringLiteral("shadow"), percent(parameters, "shadow"));
    // The kernel gets the bare pixels of brighten, so that image has to stay alive and unchanged
    // until the run is over.
    band.insert(QStringLiteral("brighten"), pointerVariant(brighten.constBits()));
    {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("EnhanceScans");
        // darken is passed as the output image and receives the final mix, so no further picture
        // is allocated.
        request.setImages(source, darken);
        range = plan.beginStep("enhance");
        runKernelRows(&request, band, true, from(range), to(range));
    }
    if (!grey)
        return darken;
    range = plan.beginStep("grayscale");
    return grayScale(darken, from(range), to(range));
}

// Paper of 240 becomes 15 in the negative, 0 after the threshold and 255 after the second
// inversion, and lightening with 255 gives white. Ink of 30 becomes 225, then 255, then 0, and
// lightening with 0 leaves the source colour. The image grey is reused twice: it takes the
// threshold result once the negative exists, and the final blend once the mask has been inverted
// into a picture of its own.
QImage FilterEnhanceScansWorker::enhanceText(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                             int progressTo)
{
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.build({{"grayscale", 149}, {"negative", 45}, {"threshold", 269}, {"negate", 51}, {"blend", 104}});
    auto range = plan.beginStep("grayscale");
    QImage grey = grayScale(source, from(range), to(range));
    if (grey.isNull() || isCanceled())
        return QImage();
    range = plan.beginStep("negative");
    const QImage negative = invert(grey, from(range), to(range));
    if (negative.isNull() || isCanceled())
        return QImage();
    {
        // Ink, bright in the negative, turns white; paper black.
        QVariantMap band = parameters;
        // Fixed values that replace any "radius" or "offset" in the stored parameters.
        band.insert(QStringLiteral("radius"), 12);
        band.insert(QStringLiteral("offset"), 7);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("AdaptiveThresholdGray");
        request.setImages(negative, grey);
        range = plan.beginStep("threshold");
        runKernelRows(&request, band, true, from(range), to(range));
    }
    range = plan.beginStep("negate");
    const QImage negated = invert(grey, from(range), to(range));
    if (negated.isNull() || isCanceled())
        return QImage();
    // Lighten keeps the ink's colour under black and turns the paper white.
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blend");
    request.setImages(source, grey);
    range = plan.beginStep("blend");
    runKernelRows(&request, {{"pattern", pointerVariant(&negated)}, {"blendMode", "lighten"}, {"alpha", 100}}, true,
                  from(range), to(range));
    return grey;
}

// Derives the block grid and sample counts from the picture size. For 4000 x 3000 and a block size
// of 50 the factor is 0.5, the stride is floor(1500 / 960 * 50 * 0.5 + 5.5) = 44, the local
// samples are 1936 / 3 = 645 held at 300, and the global samples are held at 1000. With a block
// size of 0 the stride is 5 and there are 8 local samples, the smallest case.
FilterEnhanceScansWorker::ShadowLayout FilterEnhanceScansWorker::shadowLayout(const QSize& size, int blockSize)
{
    const int w = size.width(), h = size.height();
    ShadowLayout layout;
    // The clustering works on a copy whose longer side is at most 2048 pixels.
    while (std::max(w, h) * layout.factor > 2048)
        layout.factor *= 0.5;
    const double f = layout.factor;
    layout.stride = int(std::floor(std::min(h * f, w * f) / 960.0 * std::clamp(blockSize, 0, 100) * 0.5 + 5 + 0.5));
    layout.localSamples = std::min(layout.stride * layout.stride / 3, 300);
    layout.globalSamples = int(std::min(std::floor(double(h) * w * f * f / 3 + 0.5), 1000.0));
    return layout;
}

QImage FilterEnhanceScansWorker::removeShadows(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                               int progressTo)
{
    const int w = source.width(), h = source.height();
    // Pictures with a side under 200 pixels come back unchanged.
    if (w < 200 || h < 200)
        return source.copy();
    // The OpenCV matrices and the vectors report a failed allocation by throwing, so both kinds of
    // exception end here as a null image.
    try {
        return removeShadowsFrom(source, parameters, progressFrom, progressTo);
    } catch (const cv::Exception&) {
        // Matrices too large for memory: no result rather than a half-made one.
        return QImage();
    } catch (const std::bad_alloc&) {
        return QImage();
    }
}

QImage FilterEnhanceScansWorker::removeShadowsFrom(const QImage& source, const QVariantMap& parameters,
                                                   int progressFrom, int progressTo)
{
    const int w = source.width(), h = source.height();
    WeightedStepPlan plan(progressFrom, progressTo);
    // The clustering carries 11323 of 11735 parts, about 96 percent of the progress.
    plan.build({{"conv", 71}, {"init", 115}, {"remove", 11323}, {"find", 63}, {"blur", 21}, {"normalize", 45},
                {"applymap", 51}, {"result", 46}});
    const ShadowLayout layout = shadowLayout(source.size(), percent(parameters, "blocksize"));
    const double f = layout.factor;
    const int stride = layout.stride;
    // Blocks are one pixel wider than the stride, so neighbouring blocks overlap by one row or
    // column.
    const int blockSize = stride + 1;
    const int localSamples = layout.localSamples;
    const int globalSamples = layout.globalSamples;
    QVariantMap shared{{"blockSize", blockSize},
                       {"numOfClusters", 3},
                       {"numOfClustersRef", 3},
                       {"numOfLocalSamples", localSamples},
                       {"numOfGlobalSamples", globalSamples},
                       {"maxIters", 100},
                       {"emEps", 0.1f}};

    // A newly created matrix has no gaps between its rows, so one float pointer is enough for the
    // kernel to address it all.
    cv::Mat image(h, w, CV_32FC3);
    {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("HDRConvertImage");
        request.setSourceImage(source);
        const auto range = plan.beginStep("conv");
        runKernelRows(&request, {{"dst", pointerVariant(image.ptr<float>())}}, true, from(range), to(range));
    }
    if (isCanceled())
        return QImage();

    auto range = plan.beginStep("init");
    // One cell, about -1 (nothing found yet), per block origin of the reduced image.
    cv::Mat map(h, w, CV_32FC3, cv::Scalar::all(-1));
    // The map goes through the same scaling as the photo below, so the grid is measured on the
    // same rounded size as the reduced copy.
    if (f != 1)
        cv::resize(map, map, cv::Size(), f, f, cv::INTER_LANCZOS4);
    int columns, rows;
    shadowGridSize(map.cols, map.rows, stride, &columns, &rows);
    cv::resize(map, map, cv::Size(columns, rows), 0, 0, cv::INTER_LINEAR);
    std::vector<int> positions;
    {
        // The fixed seed makes each run draw the same positions, so repeated runs sample the
        // blocks alike.
        std::mt19937 generator(10);
        std::uniform_int_distribution<int> pick(0, blockSize * blockSize - 1);
        std::unordered_set<int> drawn;
        // Draws distinct positions, since the set rejects repeats. The loop can end because a
        // third of the squared stride is always less than the squared block size: at stride 44, at
        // most 300 out of 2025.
        while (int(positions.size()) < localSamples) {
            const int p = pick(generator);
            if (drawn.insert(p).second)
                positions.push_back(p);
        }
    }
    cv::Mat reduced;
    if (f != 1)
        cv::resize(image, reduced, cv::Size(), f, f, cv::INTER_NEAREST);
    else
        reduced = image;
    // The OpenCV calls report no progress themselves, so the end of the step is set by hand.
    setProgress(to(range));

    {
        QVariantMap band = shared;
        band.insert(QStringLiteral("image"), pointerVariant(&reduced));
        band.insert(QStringLiteral("shadowMap"), pointerVariant(&map));
        band.insert(QStringLiteral("stride"), stride);
        band.insert(QStringLiteral("width"), reduced.cols);
        band.insert(QStringLiteral("height"), reduced.rows);
        band.insert(QStringLiteral("channels"), 3);
        band.insert(QStringLiteral("randInd"), pointerVariant(positions.data()));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("RemoveShadow");
        range = plan.beginStep("remove");
        // Runs over the rows of the reduced copy; the results go into map, whose cells start near
        // -1.
        runKernelN(&request, band, reduced.rows, from(range), to(range));
    }
    if (isCanceled())
        return QImage();

    // The reference paper colour: the brightest cluster of pixels sampled over the whole photo.
    range = plan.beginStep("find");
    float ref[3] = {0, 0, 0};
    {
        // Samples come from the full photo, not the reduced copy. If there is no brightest
        // cluster, ref stays black.
        const cv::Mat means = clusterMeans(sampleUniquePixels(image, globalSamples), 3, 3, 100, 0.1);
        const int brightest = brightestCluster(means, 3, 3);
        if (brightest >= 0)
            std::copy_n(means.ptr<float>(brightest), 3, ref);
    }
    // FLT_MAX lets the first distance found win, and -1 stands for no pixel found.
    float refMin = FLT_MAX;
    int refIndex = -1;
    {
        QVariantMap band = shared;
        band.insert(QStringLiteral("image"), pointerVariant(&reduced));
        band.insert(QStringLiteral("ref"), pointerVariant(ref));
        band.insert(QStringLiteral("refMin"), pointerVariant(&refMin));
        band.insert(QStringLiteral("refIndex"), pointerVariant(&refIndex));
        band.insert(QStringLiteral("width"), reduced.cols);
        band.insert(QStringLiteral("height"), reduced.rows);
        band.insert(QStringLiteral("channels"), 3);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("RemoveShadowIndex");
        runKernelN(&request, band, reduced.rows, from(range), to(range));
    }
    // At factor 1 this drops just one reference; image still holds the pixels needed below.
    reduced.release();
    // The search finds no pixel only when it was cancelled.
    if (isCanceled() || refIndex < 0)
        return QImage();

    range = plan.beginStep("blur");
    // The median goes first so that a single stray cell is removed before the Gaussian could
    // spread it. Both work on the small grid, where a 3 x 3 window already spans three blocks each
    // way; the enlargement to photo size comes last.
    cv::medianBlur(map, map, 3);
    cv::GaussianBlur(map, map, cv::Size(3, 3), 2.5, 2.5, cv::BORDER_REFLECT_101);
    cv::resize(map, map, cv::Size(w, h), 0, 0, cv::INTER_LANCZOS4);
    setProgress(to(range));

    // The map relative to the reference: paper of that colour stays, shadowed paper brightens.
    std::copy_n(map.ptr<float>() + size_t(refIndex) * 3, 3, ref);
    {
        QVariantMap band = shared;
        band.insert(QStringLiteral("ref"), pointerVariant(ref));
        band.insert(QStringLiteral("shadowMap"), pointerVariant(&map));
        band.insert(QStringLiteral("width"), w);
        band.insert(QStringLiteral("height"), h);
        band.insert(QStringLiteral("channels"), 3);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("RemoveShadowNormalize");
        range = plan.beginStep("normalize");
        runKernelN(&request, band, h, from(range), to(range));
    }
    {
        QVariantMap band = shared;
        // The kernel changes image in place, and the final step reads the corrected colours from
        // there.
        band.insert(QStringLiteral("image"), pointerVariant(&image));
        band.insert(QStringLiteral("shadowMap"), pointerVariant(&map));
        band.insert(QStringLiteral("width"), w);
        band.insert(QStringLiteral("height"), h);
        band.insert(QStringLiteral("channels"), 3);
        band.insert(QStringLiteral("preserve"), parameters.value(QStringLiteral("preserve")).toBool());
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("RemoveShadowApplymap");
        range = plan.beginStep("applymap");
        runKernelN(&request, band, h, from(range), to(range));
    }
    map.release();
    if (isCanceled())
        return QImage();

    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return output;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ImageStacksResult");
    // The output is passed as its own source because the colours come from "src"; the image
    // argument only supplies the size.
    request.setImages(output, output);
    range = plan.beginStep("result");
    runKernelRows(&request, {{"src", pointerVariant(&image)}}, true, from(range), to(range));
    return output;
}
