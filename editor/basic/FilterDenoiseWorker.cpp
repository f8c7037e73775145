/*
 * Removes noise with one of three kernels, picked by a "type" parameter or, without one, by the
 * type given at construction. The median and the diamond median each run a single kernel over the
 * picture. The bilateral path takes the three colour channels in turn: it extracts a channel into
 * a plane of doubles, gathers that into a coarse three-dimensional grid, smooths the grid and
 * reads the channel back from it. Presets and the batch slider both supply "amount", which each
 * path turns into its own radius or sigma.
 */
#include "editor/basic/FilterDenoiseWorker.h"

#include "editor/basic/MinMaxElement.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/BilateralGrid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <QCoreApplication>

FilterDenoiseWorker::FilterDenoiseWorker(int noiseType, int target)
    : m_noiseType(noiseType)
    , m_target(target)
{
    // Seven levels "1" to "7"; the median counts window sizes, the others strengths.
    static const int MedianLevels[] = {1, 2, 3, 5, 7, 8, 20};
    static const int OtherLevels[] = {10, 25, 40, 55, 70, 85, 100};
    // The chosen value later arrives in process as "amount", where the median halves it: 5 becomes
    // radius 2 and 20 becomes radius 10.
    const int* values = noiseType == MedianNoise ? MedianLevels : OtherLevels;
    auto* preset = new FilterWorkerPreset;
    for (int level = 0; level < 7; ++level)
        preset->addLevel(values[level], QStringLiteral("%1").arg(level + 1));
    preset->setDefaultLevel(2);
    setPreset(preset);
}

ActionProperty FilterDenoiseWorker::presetProperty()
{
    // A worker without a preset answers 0. Its own process reads "amount" and not "radius".
    const int value = preset() ? preset()->currentValue() : 0;
    ActionProperty property;
    property[QStringLiteral("radius")] = value;
    property[QStringLiteral("amount")] = value;
    return property;
}

QImage FilterDenoiseWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    // A "type" in the parameters wins over the constructor's, so a single call can run another
    // algorithm; isPlaceholder still answers for the constructed type.
    const int type = parameters.contains(QStringLiteral("type")) ? parameters.value(QStringLiteral("type")).toInt()
                                                                  : m_noiseType;
    if (image.isNull())
        return image;
    if (type == BilateralNoise)
        return bilateralGrid(prepareSource(image), parameters, progressFrom, progressTo);
    if (type == DiamondMedianNoise || type == FastBilateralNoise)
        return diamondMedian(prepareSource(image), parameters, progressFrom, progressTo);
    if (type != MedianNoise)
        return image;
    const QImage source = prepareSource(image);
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    // When there is no memory for the output the picture comes back unfiltered, not null.
    if (output.isNull())
        return image;
    output.fill(0);
    // The window side from the amount, in single precision; a window wider than the picture
    // sees nothing more, so a wild amount stops there.
    const float amount = parameters.value(QStringLiteral("amount")).toFloat();
    const float half = std::isfinite(amount) ? amount * 0.5f : 0.0f;
    const int longest = std::max(source.width(), source.height());
    // The upper bound is tested before the conversion, so a huge amount never reaches int. The
    // least radius is 1: amount 3 gives 1.5 and so 1, amount 8 gives 4.
    const int radius = half >= float(longest) ? longest : std::max(1, int(half));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("MedianBlur");
    request.setImages(source, output);
    runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, progressFrom, progressTo);
    return output;
}

QImage FilterDenoiseWorker::diamondMedian(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                          int progressTo)
{
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return source;
    float amount = parameters.value(QStringLiteral("amount")).toFloat();
    if (!std::isfinite(amount))
        amount = 0;
    // Two straight pieces, the second four times as steep: amount 1 gives radius 1, 50 gives 2.96,
    // 51 gives 3.16 and 100 gives 11. The radius stays fractional when it goes to the kernel.
    const float radius = amount <= 50 ? (amount - 1) * 2 / 50 + 1 : (amount - 50) * 8 / 50 + 3;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HistogramBilateral");
    request.setImages(source, output);
    runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, progressFrom, progressTo);
    return output;
}

QImage FilterDenoiseWorker::bilateralGrid(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                          int progressTo)
{
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return source;
    // A stored amount is outside input: below 0 the range sigma would not be positive.
    double amount = parameters.value(QStringLiteral("amount")).toFloat();
    if (!std::isfinite(amount) || amount < 0)
        amount = 0;
    // The range sigma in hundredths, again in two pieces that meet at 10: amount 0 gives 5, 10
    // gives 10, 35 gives 25 and 100 gives 64. The cap at 1e9 keeps the conversion to int defined
    // for huge stored amounts.
    const int k = amount < 10 ? int(amount * 5 / 10 + 5) : int(std::min((amount - 10) * 60 / 100 + 10, 1e9));
    const double rangeSigma = k / 100.0;
    const double spaceSigma = rangeSigma <= 7    ? 2
                              : rangeSigma <= 9  ? 3
                              : rangeSigma <= 19 ? 4
                              : rangeSigma <= 47 ? 5
                              : rangeSigma <= 70 ? 6
                                                 : 7;
    const int width = source.width(), height = source.height();
    // Each channel gets a third of the progress range: 10% extracts, 15% fills the grid, six blurs
    // take 10% each and the slice takes the rest.
    const int span = (progressTo - progressFrom) / 3;
    int p = progressFrom;
    for (int c = 0; c < 3; ++c) {
        const int pos = c;
        // The plane and both grids are allocated in here. A failure in any channel returns the
        // source whole, so channels already written to result are never mixed with untouched ones.
        try {
            std::vector<double> plane(size_t(width) * size_t(height), 0.0);
            // The kernels receive bare addresses of locals, valid only within this pass of the
            // loop. No request may still be running when the pass ends.
            const QVariant planePtr = QVariant::fromValue(static_cast<void*>(&plane));
            FilterThreadWorkerReq extract;
            extract.name = QStringLiteral("Bilateral");
            extract.setImages(source, result);
            runKernelRows(&extract, {{QStringLiteral("type"), 1}, {QStringLiteral("src"), planePtr},
                                     {QStringLiteral("pos"), pos}},
                          true, p, p + int(0.1 * span));
            p += int(0.1 * span);
            // A null picture tells the caller that the run was canceled; failed allocations return
            // the source instead.
            if (isCanceled())
                return QImage();

            double baseMin = 0, baseMax = 0, baseDelta = 0;
            minMaxElement(plane, &baseMin, &baseMax, &baseDelta);
            // The grid holds one cell per space sigma along each side and one per range sigma of
            // intensity, plus a margin. A width of 101 at sigma 2 gives 50 + 5 = 55 cells; an
            // intensity spread of 1 at sigma 0.25 gives 4 + 5 = 9. A flat channel has a spread of
            // 0 and still gets five layers.
            const int smallWidth = int((width - 1) / spaceSigma) + 5;
            const int smallHeight = int((height - 1) / spaceSigma) + 5;
            const int smallDepth = int(baseDelta / rangeSigma) + 5;
            // Widened before multiplying, since the product of three int sides could overflow.
            const size_t cells = size_t(smallWidth) * size_t(smallHeight) * size_t(smallDepth);
            std::vector<BilateralCell> first(cells), second(cells);
            // Both structs point into the vectors and own nothing, so the vectors must not be
            // resized or destroyed while the kernels run.
            BilateralGrid data{smallWidth, smallHeight, smallDepth, first.data()};
            BilateralGrid buffer{smallWidth, smallHeight, smallDepth, second.data()};
            QVariantMap band{{QStringLiteral("src"), planePtr},
                             {QStringLiteral("pos"), pos},
                             {QStringLiteral("space_sigma"), spaceSigma},
                             {QStringLiteral("range_sigma"), rangeSigma},
                             {QStringLiteral("base_min"), baseMin},
                             {QStringLiteral("base_max"), baseMax},
                             {QStringLiteral("base_delta"), baseDelta},
                             {QStringLiteral("data"), QVariant::fromValue(static_cast<void*>(&data))},
                             {QStringLiteral("buffer"), QVariant::fromValue(static_cast<void*>(&buffer))},
                             {QStringLiteral("small_width"), smallWidth},
                             {QStringLiteral("small_height"), smallHeight},
                             {QStringLiteral("small_depth"), smallDepth}};

            band.insert(QStringLiteral("type"), 2);
            FilterThreadWorkerReq splat;
            splat.name = QStringLiteral("Bilateral");
            splat.setImages(source, result);
            runKernelColumns(&splat, band, true, p, p + int(0.15 * span));
            p += int(0.15 * span);
            if (isCanceled())
                return QImage();

            // Each axis is smoothed twice: x, then y, then intensity.
            band.insert(QStringLiteral("type"), 3);
            for (int dim = 0; dim < 6; ++dim) {
                // The band holds the addresses of the two structs, not of their cells, so swapping
                // the cell pointers reaches the kernel without a new entry. After the swap
                // "buffer" has what the previous pass left in "data". Six swaps are an even
                // number, so "data" ends on its first block again.
                std::swap(data.cells, buffer.cells);
                band.insert(QStringLiteral("dim"), dim);
                FilterThreadWorkerReq blur;
                blur.name = QStringLiteral("Bilateral");
                // This pass works on grid cells and not on pixels, so the request gets sizes in
                // place of images. They are two short of the grid in each direction: 55 cells give
                // 53.
                blur.srcWidth = blur.dstWidth = smallWidth - 2;
                blur.srcHeight = blur.dstHeight = smallHeight - 2;
                runKernelColumns(&blur, band, true, p, p + int(0.1 * span));
                p += int(0.1 * span);
                if (isCanceled())
                    return QImage();
            }

            band.insert(QStringLiteral("type"), 4);
            // "dim" belongs to the blur passes only. The slice otherwise gets the same band, with
            // the grid in "data" as the last blur left it.
            band.remove(QStringLiteral("dim"));
            FilterThreadWorkerReq slice;
            slice.name = QStringLiteral("Bilateral");
            slice.setImages(source, result);
            runKernelColumns(&slice, band, true, p, progressFrom + (c + 1) * span);
            if (isCanceled())
                return QImage();
        } catch (const std::bad_alloc&) {
            // A picture too large for its grids is left as it is.
            return source;
        }
        // Set afresh from the channel number, because the int casts above lose fractions. With a
        // range of 0 to 100 the span is 33 and the steps reach 3, 7 and 25; the slice then runs to
        // 33.
        p = progressFrom + (c + 1) * span;
    }
    return result;
}

QList<FilterBatchParameter*> FilterDenoiseWorker::batchParameters()
{
    // Target 2 picks the colour noise title, any other value the luminance one. The title does not
    // change how process filters.
    const char* key = m_target == 2 ? "filteroption/colornoisereduction" : "filteroption/luminancenoisereduction";
    return {new FilterBatchSliderParameter(QStringLiteral("amount"),
                                           QCoreApplication::translate("FilterDenoiseWorker", key), 0, 50, 100, 0)};
}

ActionProperty FilterDenoiseWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    int amount = 0;
    // An empty list, or a first parameter that is not a slider, leaves the amount at 0. Further
    // parameters are ignored.
    if (!parameters.isEmpty()) {
        if (const auto* slider = dynamic_cast<const FilterBatchSliderParameter*>(parameters.first()))
            amount = slider->value();
    }
    ActionProperty property;
    // process looks for "type", not for this key, so a worker run with these properties falls back
    // to the type it was built with.
    property[QStringLiteral("noiseType")] = m_noiseType;
    property[QStringLiteral("target")] = m_target;
    property[QStringLiteral("amount")] = amount;
    return property;
}
