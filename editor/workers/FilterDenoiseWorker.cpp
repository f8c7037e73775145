/*
 * Offers several noise filters behind one process() call, which converts the picture once and
 * picks the filter by the stored type. Some methods hand the image straight to a kernel; others
 * split it into colour planes, filter those and pack them again with the source's alpha. Working
 * buffers belong to the running method and reach the kernels as raw pointers, so a kernel run has
 * to finish before its buffers go. When memory runs out the converted source comes back, while the
 * bilateral grid and the wavelet mode answer a cancel with a null image.
 */
#include "editor/workers/FilterDenoiseWorker.h"

#include "editor/workers/TrigBilateralFilter.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/BilateralGrid.h"
#include "editor/kernels/MinMaxElement.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <QCoreApplication>

namespace {

// A stored number is outside input: one that is no finite number reads as 0.
double finiteNumber(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

// A stored setting of the wavelet mode, held in its 0..100 range before it becomes an int.
int percent(const QVariantMap& parameters, const char* key)
{
    return int(std::clamp(finiteNumber(parameters.value(QLatin1String(key))), 0.0, 100.0));
}

// Red, green and blue planes one after another, the premultiplied values as they stand.
template <class T>
std::vector<T> splitPlanes(const QImage& source)
{
    // The planes lie w * h values apart: in a 4 x 2 picture the pixel at x 1, y 1 has index 5, so
    // its red is at 5, green at 13 and blue at 21. Alpha is left out; packPlanes takes it from the
    // source. Scan lines are read as quint32, so the picture must hold 32-bit pixels.
    const int w = source.width(), h = source.height();
    const size_t plane = size_t(w) * size_t(h);
    std::vector<T> planes(plane * 3);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
        const size_t row = size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            planes[row + size_t(x)] = T((in[x] >> 16) & 0xff);
            planes[plane + row + size_t(x)] = T((in[x] >> 8) & 0xff);
            planes[2 * plane + row + size_t(x)] = T(in[x] & 0xff);
        }
    }
    return planes;
}

// Truncated to int and cut to the low 8 bits, without limits; a value no int holds (a division
// by zero among them) packs as 0.
template <class T>
inline quint32 packedChannel(T value)
{
    const double v = double(value);
    // The test is negated so that NaN, which fails every comparison, also returns 0 before the
    // cast, which is undefined for a value no int holds. Otherwise 254.9 packs as 254, 300 as 300
    // - 256 = 44 and -1 as 255.
    if (!(std::fabs(v) < 2147483647.0))
        return 0;
    return quint32(int(v)) & 0xffu;
}

// Expects three planes laid out as splitPlanes leaves them. The source must be the picture they
// came from, because size and alpha are taken from it.
template <class T>
QImage packPlanes(const T* planes, const QImage& source)
{
    const int w = source.width(), h = source.height();
    const size_t plane = size_t(w) * size_t(h);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return source;
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        const size_t row = size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const size_t i = row + size_t(x);
            out[x] = (in[x] & 0xff000000u) | (packedChannel(planes[i]) << 16) |
                     (packedChannel(planes[plane + i]) << 8) | packedChannel(planes[2 * plane + i]);
        }
    }
    return result;
}

} // namespace

// The noise type given here picks the preset table and is written into the batch property;
// process() goes by the type in its parameters instead. The target matters only to the two batch
// methods.
FilterDenoiseWorker::FilterDenoiseWorker(int noiseType, int target)
    : m_noiseType(noiseType)
    , m_target(target)
{
    // Seven levels "1" to "7"; the histogram median counts window radii, the others strengths.
    static const int MedianLevels[] = {1, 2, 3, 5, 7, 8, 20};
    static const int OtherLevels[] = {10, 25, 40, 55, 70, 85, 100};
    const int* values = noiseType == MedianNoise ? MedianLevels : OtherLevels;
    auto* preset = new FilterWorkerPreset;
    for (int level = 0; level < 7; ++level)
        preset->addLevel(values[level], QStringLiteral("%1").arg(level + 1));
    preset->setDefaultLevel(2);
    setPreset(preset);
}

// One preset value is stored under both keys; the filters here read it as amount, even where they
// use it as a radius. Without a preset it is 0.
ActionProperty FilterDenoiseWorker::presetProperty()
{
    const int value = preset() ? preset()->currentValue() : 0;
    ActionProperty property;
    property[QStringLiteral("radius")] = value;
    property[QStringLiteral("amount")] = value;
    return property;
}

QImage FilterDenoiseWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    if (image.isNull())
        return image;
    const QImage source = prepareSource(image);
    switch (parameters.value(QStringLiteral("type")).toInt()) {
    case NonLocalMeansNoise:
        return nonLocalMeans(source, parameters, progressFrom, progressTo);
    case BilateralNoise:
        return bilateralGrid(source, parameters, progressFrom, progressTo);
    case TrigBilateralNoise:
        return trigBilateral(source, parameters);
    case MedianBlurNoise:
        return medianBlur(source, parameters, progressFrom, progressTo);
    case WeightedMedianNoise:
        return weightedMedian(source, parameters, progressFrom, progressTo);
    case MedianNoise:
        return histogramMedian(source, parameters, progressFrom, progressTo);
    case DiamondMedianNoise:
    case FastBilateralNoise:
        return diamondMedian(source, parameters, progressFrom, progressTo);
    case WaveletNoise:
        return waveletYcc(source, parameters, progressFrom, progressTo);
    default:
        // Type 3 names no filter of its own: like any unknown type it hands back a copy.
        return source.copy();
    }
}

// The kernel adds weighted estimates into dst and their weights into count, and the loop after it
// turns the sums into averages. The three channels share one count plane, so a pixel has the same
// total weight in each of them.
QImage FilterDenoiseWorker::nonLocalMeans(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                          int progressTo)
{
    // The kernel turns sigma into an int and squares it: a stored amount stays in the page's range.
    const float sigma = float(std::clamp(finiteNumber(parameters.value(QStringLiteral("amount"))), 0.0, 100.0));
    const int w = source.width(), h = source.height();
    const size_t plane = size_t(w) * size_t(h);
    try {
        const std::vector<float> src = splitPlanes<float>(source);
        std::vector<float> dst(plane * 3, 0.0f), count(plane, 0.0f);
        // The kernel's weight table is the same for every run: made once.
        static const std::vector<float> lut = [] {
            // Entry i holds exp(-i / 1000): 1 at 0, about 0.37 at 1000 and practically 0 at the
            // end. If the allocation throws, the static stays uninitialised and the next call
            // tries again.
            std::vector<float> table(30000);
            for (size_t i = 0; i < table.size(); ++i)
                table[i] = float(std::exp(-double(i) / 1000.0));
            return table;
        }();
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("NLM");
        request.setSourceImage(source);
        runKernelRows(&request,
                      {{QStringLiteral("amount"), sigma},
                       {QStringLiteral("src"), pointerVariant(src.data())},
                       {QStringLiteral("dst"), pointerVariant(dst.data())},
                       {QStringLiteral("buf_lut"), pointerVariant(lut.data())},
                       {QStringLiteral("buf_count"), pointerVariant(count.data())},
                       {QStringLiteral("ch"), 3}},
                      true, progressFrom, progressTo);
        // A pixel no patch estimate reached keeps its own value.
        for (int c = 0; c < 3; ++c)
            for (size_t i = 0; i < plane; ++i) {
                float& v = dst[size_t(c) * plane + i];
                // A sum of 600 with weight 4 gives 150; the test also keeps a zero weight from
                // being a divisor.
                v = count[i] > 0 ? v / count[i] : src[size_t(c) * plane + i];
            }
        return packPlanes(dst.data(), source);
    } catch (const std::bad_alloc&) {
        // A picture too large for its planes is left as it is.
        return source;
    }
}

QImage FilterDenoiseWorker::trigBilateral(const QImage& source, const QVariantMap& parameters)
{
    // A stored amount stays in the page's range, which bounds the padded working images.
    const int amount = int(std::clamp(finiteNumber(parameters.value(QStringLiteral("amount"))), 0.0, 100.0));
    // Truncated, so amounts 30 to 39 all give 3, and 100 gives the largest sigma, 10.
    const int sigmaS = int(amount / 10.0);
    // Below 10 the spatial sigma is 0, where neither recursive Gaussian is defined: nothing changes.
    if (amount == 0 || sigmaS == 0)
        return source;
    const int w = source.width(), h = source.height();
    const size_t plane = size_t(w) * size_t(h);
    try {
        const std::vector<double> planes = splitPlanes<double>(source);
        std::vector<double> result(plane * 3), in(plane), out;
        for (int c = 0; c < 3; ++c) {
            // The plane goes in scaled to 0..1, and the loop after the filter scales it back to
            // 0..255. packPlanes then truncates, so 127.99 becomes 127.
            for (size_t i = 0; i < plane; ++i)
                in[i] = planes[size_t(c) * plane + i] / 255.0;
            TrigBilateral::filterPlane(in, w, h, sigmaS, 40.0, 0.001, out);
            for (size_t i = 0; i < plane; ++i)
                result[size_t(c) * plane + i] = out[i] * 255.0;
        }
        return packPlanes(result.data(), source);
    } catch (const std::bad_alloc&) {
        return source;
    }
}

QImage FilterDenoiseWorker::medianBlur(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                       int progressTo)
{
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return source;
    output.fill(0);
    // A window wider than the picture sees nothing more, so a wild amount stops there.
    const float amount = parameters.value(QStringLiteral("amount")).toFloat();
    const float half = std::isfinite(amount) ? amount * 0.5f : 0.0f;
    const int longest = std::max(source.width(), source.height());
    // Amount 25 gives 12, while 1 gives 0 and is raised to 1. The comparison is made in float
    // because a huge value would not survive the cast to int.
    const int radius = half >= float(longest) ? longest : std::max(1, int(half));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("MedianBlur");
    request.setImages(source, output);
    runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, progressFrom, progressTo);
    return output;
}

// Two straight lines that meet at amount 50, where both give 45, so the strength has no jump.
// Amount 0 gives 5 and 100 gives 100.
float FilterDenoiseWorker::weightedMedianSigma(float amount)
{
    return amount <= 50 ? amount * 0.8f + 5 : (amount - 50) * 55 / 50 + 45;
}

// Widens the window in steps: amounts 0, 50 and 100 give the sigmas 5, 45 and 100 and so the radii
// 1, 3 and 11.
int FilterDenoiseWorker::weightedMedianRadius(float sigma)
{
    return sigma <= 9 ? 1 : sigma <= 19 ? 2 : sigma <= 47 ? 3 : sigma <= 61 ? 4 : sigma <= 71 ? 5
           : sigma <= 81 ? 7 : sigma <= 91 ? 9 : 11;
}

QImage FilterDenoiseWorker::weightedMedian(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                           int progressTo)
{
    // Below 0 the sigma could reach 0, where the weight map divides by zero.
    const float amount = float(std::max(0.0, finiteNumber(parameters.value(QStringLiteral("amount")))));
    const float sigma = weightedMedianSigma(amount);
    const int radius = weightedMedianRadius(sigma);
    const int w = source.width(), h = source.height();
    const size_t plane = size_t(w) * size_t(h);
    try {
        // Holds a weight for every pair of 8-bit values, at i * 256 + j. Equal values weigh 1;
        // with sigma 45, two values 45 apart weigh exp(-0.5), about 0.61. All three channels use
        // the same table.
        std::vector<float> weights(256 * 256);
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j)
                weights[size_t(i) * 256 + size_t(j)] =
                    float(std::exp(-double(i - j) * double(i - j) / (2.0 * double(sigma) * double(sigma))));
        const std::vector<uchar> src = splitPlanes<uchar>(source);
        std::vector<uchar> dst(plane * 3, 0);
        // Whole steps per channel: a range of 0 to 100 gives 33, so the channels end at 33, 66 and
        // 99.
        const int s = (progressTo - progressFrom) / 3;
        for (int c = 0; c < 3; ++c) {
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("WeightedMedian");
            request.setSourceImage(source);
            runKernelColumns(&request,
                             {{QStringLiteral("radius"), radius},
                              {QStringLiteral("wMap"), pointerVariant(weights.data())},
                              {QStringLiteral("src"), pointerVariant(src.data() + size_t(c) * plane)},
                              {QStringLiteral("dst"), pointerVariant(dst.data() + size_t(c) * plane)}},
                             true, progressFrom + c * s, progressFrom + (c + 1) * s);
        }
        return packPlanes(dst.data(), source);
    } catch (const std::bad_alloc&) {
        return source;
    }
}

QImage FilterDenoiseWorker::histogramMedian(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                            int progressTo)
{
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return source;
    output.fill(0);
    // Passed on as the radius without scaling, unlike in medianBlur, which halves the amount.
    const float radius = float(finiteNumber(parameters.value(QStringLiteral("amount"))));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HistogramMedian");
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
    // Amount 1 gives 1 and 50 gives 2.96; above 50 the radius climbs from 3 to 11 at 100.
    const float radius = amount <= 50 ? (amount - 1) * 2 / 50 + 1 : (amount - 50) * 8 / 50 + 3;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HistogramBilateral");
    request.setImages(source, output);
    runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, progressFrom, progressTo);
    return output;
}

// Runs one kernel in four stages, chosen by type, for each colour channel: 1 fills the plane, 2
// spreads it into a coarse grid, 3 smooths the grid and 4 reads it back into result. Each stage
// needs the output of the one before, so the order is fixed. The channels share one result, which
// is complete only after the third.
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
    // Amount 5 gives k 7, 10 gives 10 and 100 gives 64, so the range sigma runs from 0.05 at
    // amount 0 to 0.64 at 100. The upper limit keeps the cast within int for a huge amount.
    const int k = amount < 10 ? int(amount * 5 / 10 + 5) : int(std::min((amount - 10) * 60 / 100 + 10, 1e9));
    const double rangeSigma = k / 100.0;
    const double spaceSigma = rangeSigma <= 7    ? 2
                              : rangeSigma <= 9  ? 3
                              : rangeSigma <= 19 ? 4
                              : rangeSigma <= 47 ? 5
                              : rangeSigma <= 70 ? 6
                                                 : 7;
    const int width = source.width(), height = source.height();
    const int span = (progressTo - progressFrom) / 3;
    int p = progressFrom;
    for (int c = 0; c < 3; ++c) {
        const int pos = c;
        try {
            std::vector<double> plane(size_t(width) * size_t(height), 0.0);
            // The kernel gets the address of the vector object, not of its data, so it has to cast
            // back to a vector of double.
            const QVariant planePtr = QVariant::fromValue(static_cast<void*>(&plane));
            FilterThreadWorkerReq extract;
            extract.name = QStringLiteral("Bilateral");
            extract.setImages(source, result);
            runKernelRows(&extract, {{QStringLiteral("type"), 1}, {QStringLiteral("src"), planePtr},
                                     {QStringLiteral("pos"), pos}},
                          true, p, p + int(0.1 * span));
            p += int(0.1 * span);
            // A cancel gives a null image, which a caller can tell apart from the source returned
            // when memory runs out.
            if (isCanceled())
                return QImage();

            double baseMin = 0, baseMax = 0, baseDelta = 0;
            minMaxElement(plane, &baseMin, &baseMax, &baseDelta);
            // One cell per sigma plus 5 more: width 101 at sigma 2 gives 100 / 2 + 5 = 55, and a
            // baseDelta of 1 at range sigma 0.1 gives a depth of 15. A smaller range sigma
            // therefore costs memory.
            const int smallWidth = int((width - 1) / spaceSigma) + 5;
            const int smallHeight = int((height - 1) / spaceSigma) + 5;
            const int smallDepth = int(baseDelta / rangeSigma) + 5;
            const size_t cells = size_t(smallWidth) * size_t(smallHeight) * size_t(smallDepth);
            std::vector<BilateralCell> first(cells), second(cells);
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
                // The band map holds the addresses of the two structs, so swapping their cell
                // pointers exchanges the grids without inserting them again. The swap comes before
                // each pass, the first included, so the output of one stage changes its place
                // ahead of the next.
                std::swap(data.cells, buffer.cells);
                band.insert(QStringLiteral("dim"), dim);
                FilterThreadWorkerReq blur;
                blur.name = QStringLiteral("Bilateral");
                // No images are set here: the bands are cut from the grid's own columns, and the
                // size is two cells short of the grid on both axes.
                blur.srcWidth = blur.dstWidth = smallWidth - 2;
                blur.srcHeight = blur.dstHeight = smallHeight - 2;
                runKernelColumns(&blur, band, true, p, p + int(0.1 * span));
                p += int(0.1 * span);
                if (isCanceled())
                    return QImage();
            }

            band.insert(QStringLiteral("type"), 4);
            band.remove(QStringLiteral("dim"));
            FilterThreadWorkerReq slice;
            slice.name = QStringLiteral("Bilateral");
            slice.setImages(source, result);
            // The truncated shares leave p short, and this stage takes the rest: with a span of 33
            // the first channel stands at 3 + 4 + 18 = 25 here and ends at 33.
            runKernelColumns(&slice, band, true, p, progressFrom + (c + 1) * span);
            if (isCanceled())
                return QImage();
        } catch (const std::bad_alloc&) {
            // A picture too large for its grids is left as it is.
            return source;
        }
        p = progressFrom + (c + 1) * span;
    }
    return result;
}

// Falls quickly with the level: about 0.0625 at level 0 and 0.0046 at level 3, where the square
// root is 2. shrinkYcc passes it to calcStdevs as thold.
float FilterDenoiseWorker::waveletGate(int level)
{
    return float(5.0 / 64.0 * std::exp(-2.6 * std::sqrt(level + 1.0)) * 0.8002 / std::exp(-2.6));
}

// Converts to three float planes, shrinks the noise in place and converts back, with progress
// shared 10, 80 and 10 percent. The catch also covers shrinkYcc, which allocates but handles no
// exception itself.
QImage FilterDenoiseWorker::waveletYcc(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                       int progressTo)
{
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return source;
    const size_t plane = size_t(source.width()) * size_t(source.height());
    try {
        std::vector<float> ycc(plane * 3, 0.0f);
        const float d = float(progressTo - progressFrom) * 0.1f;
        FilterThreadWorkerReq toYcc;
        toYcc.name = QStringLiteral("Rgb2YCC");
        toYcc.setSourceImage(source);
        runKernelRows(&toYcc, {{QStringLiteral("ycc"), pointerVariant(ycc.data())}}, true, progressFrom,
                      int(float(progressFrom) + d));
        if (isCanceled())
            return QImage();
        if (!shrinkYcc(source, ycc.data(), parameters, int(float(progressFrom) + d), int(float(progressTo) - d)))
            return QImage();
        if (isCanceled())
            return QImage();
        FilterThreadWorkerReq back;
        back.name = QStringLiteral("YCC2Rgb");
        back.setImages(source, result);
        runKernelRows(&back, {{QStringLiteral("ycc"), pointerVariant(ycc.data())}}, true, int(float(progressTo) - d),
                      progressTo);
        return result;
    } catch (const std::bad_alloc&) {
        return source;
    }
}

// Splits each channel over five levels, thresholds every level and builds the channel up again in
// its own plane. False means cancelled; ycc may then be half done and must not be converted back.
bool FilterDenoiseWorker::shrinkYcc(const QImage& source, float* ycc, const QVariantMap& parameters, int from, int to)
{
    static const char* const ThresholdKeys[] = {"lumThreshold", "CbThreshold", "CrThreshold"};
    static const char* const SoftnessKeys[] = {"lumSoftness", "CbSoftness", "CrSoftness"};
    float threshold[3], low[3];
    for (int c = 0; c < 3; ++c) {
        // A stored 50 becomes 5.0. Softness is squared and inverted: 70 gives 1 - 0.49 = 0.51, 0
        // gives 1 and 100 gives 0.
        threshold[c] = float(percent(parameters, ThresholdKeys[c]) / 10.0);
        const double s = percent(parameters, SoftnessKeys[c]) / 100.0;
        low[c] = float(1.0 - s * s);
    }
    const size_t plane = size_t(source.width()) * size_t(source.height());
    std::vector<float> work(plane * 2, 0.0f);
    // Plane 0 is the channel itself, set per channel below; the other two are scratch planes for
    // the low passes, reused by every channel.
    float* planes[3] = {nullptr, work.data(), work.data() + plane};
    const float span = float(to - from) / 3;
    float e = float(from);
    double stdev[5];
    int samples[5];

    auto run = [&](const QVariantMap& band, bool columns, float start, float end) {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DenoiseYCC");
        request.setSourceImage(source);
        if (columns)
            runKernelColumns(&request, band, true, int(start), int(end));
        else
            runKernelRows(&request, band, true, int(start), int(end));
        return !isCanceled();
    };

    for (int c = 0; c < 3; ++c) {
        // A threshold of 0 leaves the channel as converted and does not advance e, so the next
        // channel starts at the same progress.
        if (threshold[c] <= 0)
            continue;
        planes[0] = ycc + size_t(c) * plane;
        int hp = 0;
        // The levels share five sixths of the span, four stages each, and the final update takes
        // the last sixth: with a span of 24, q is 1, the levels use 20 and the update 4.
        const float q = (span - span / 6) / 5 * 0.25f;
        for (int level = 0; level < 5; ++level) {
            // Alternates 1, 2, 1, 2, 1. The input is the low pass of the level before, or the
            // channel at level 0, so input and output are never the same plane.
            const int lp = level % 2 + 1;
            QVariantMap band{{QStringLiteral("hpass"), pointerVariant(planes[hp])},
                             {QStringLiteral("lpass"), pointerVariant(planes[lp])},
                             {QStringLiteral("level"), level}};
            band.insert(QStringLiteral("func"), QStringLiteral("transformY"));
            if (!run(band, false, e, e + q))
                return false;
            band.insert(QStringLiteral("func"), QStringLiteral("transformX"));
            if (!run(band, true, e + q, e + 2 * q))
                return false;
            // The kernel fills these with sums, so the totals of the last level must not carry
            // over.
            std::fill(std::begin(stdev), std::end(stdev), 0.0);
            std::fill(std::begin(samples), std::end(samples), 0);
            band.insert(QStringLiteral("func"), QStringLiteral("calcStdevs"));
            band.insert(QStringLiteral("stdev"), pointerVariant(stdev));
            band.insert(QStringLiteral("samples"), pointerVariant(samples));
            band.insert(QStringLiteral("thold"), waveletGate(level));
            if (!run(band, false, e + 2 * q, e + 3 * q))
                return false;
            // Turns the sums into deviations before calcThreshold gets them; the added 1 avoids a
            // division by zero for an empty group. A sum of 36 over 8 samples gives sqrt(36 / 9) =
            // 2.
            for (int k = 0; k < 5; ++k)
                stdev[k] = std::sqrt(stdev[k] / (double(samples[k]) + 1));
            band.insert(QStringLiteral("func"), QStringLiteral("calcThreshold"));
            band.insert(QStringLiteral("dst"), pointerVariant(planes[0]));
            band.insert(QStringLiteral("nHpass"), hp);
            band.insert(QStringLiteral("threshold"), threshold[c]);
            band.insert(QStringLiteral("softness"), low[c]);
            if (!run(band, false, e + 3 * q, e + 4 * q))
                return false;
            hp = lp;
            e += 4 * q;
        }
        // The coarsest low pass completes the rebuilt channel.
        const QVariantMap update{{QStringLiteral("func"), QStringLiteral("update")},
                                 {QStringLiteral("dst"), pointerVariant(planes[0])},
                                 {QStringLiteral("lpass"), pointerVariant(planes[hp])}};
        if (!run(update, false, e, e + span / 6))
            return false;
        e += span / 6;
    }
    return true;
}

// The target picks the label. QT_TRANSLATE_NOOP only marks the text for extraction; the lookup
// happens in translate(), which needs the same context name.
QList<FilterBatchParameter*> FilterDenoiseWorker::batchParameters()
{
    const char* key = m_target == 1 ? QT_TRANSLATE_NOOP("FilterDenoiseWorker", "filteroption/luminancenoisereduction")
                                    : QT_TRANSLATE_NOOP("FilterDenoiseWorker", "filteroption/colornoisereduction");
    return {new FilterBatchSliderParameter(QStringLiteral("amount"),
                                           QCoreApplication::translate("FilterDenoiseWorker", key), 0, 50, 100, 0)};
}

// Starts with all thresholds at 0, so shrinkYcc skips every channel the slider does not set. Only
// the first parameter is read, and only if it is a slider.
ActionProperty FilterDenoiseWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    ActionProperty property;
    property[QStringLiteral("type")] = m_noiseType;
    property[QStringLiteral("lumSoftness")] = 70;
    property[QStringLiteral("lumThreshold")] = 0;
    property[QStringLiteral("CbSoftness")] = 90;
    property[QStringLiteral("CbThreshold")] = 0;
    property[QStringLiteral("CrSoftness")] = 90;
    property[QStringLiteral("CrThreshold")] = 0;
    if (!parameters.isEmpty()) {
        if (const auto* slider = dynamic_cast<const FilterBatchSliderParameter*>(parameters.first())) {
            const int value = slider->value();
            // Target 1 acts on brightness alone, any other value on both colour channels with the
            // same strength; a slider value of 50 reaches the kernel as threshold 5.0.
            if (m_target == 1) {
                property[QStringLiteral("lumThreshold")] = value;
            } else {
                property[QStringLiteral("CbThreshold")] = value;
                property[QStringLiteral("CrThreshold")] = value;
            }
        }
    }
    return property;
}
