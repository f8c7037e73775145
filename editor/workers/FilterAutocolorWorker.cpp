/*
 * Removes a colour cast in one of seven ways chosen by "mode", then optionally stretches levels
 * and contrast through FilterColorWorker. process converts the input to premultiplied ARGB32,
 * allocates the result and hands both to one correction together with a 0..100 threshold and a
 * step plan. Two corrections carry the picture between kernels in a float table; the other five
 * count a histogram first and derive their channel factors from it. A correction that returns
 * false has left no usable result, and process then goes on with a copy of the source. The plan
 * must be built before a step is begun.
 */
#include "editor/workers/FilterAutocolorWorker.h"

#include "editor/workers/FilterColorWorker.h"
#include "editor/workers/Level.h"
#include "editor/filter/FilterHistogramWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/Histogram.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Three floats per pixel, or nothing when the picture is too large to hold them.
bool allocateTable(std::vector<float>* table, const QImage& image)
{
    try {
        // The sizes are widened to size_t before they are multiplied, so a large picture cannot
        // overflow int. The cost is 12 bytes per pixel: 24 million pixels need 288 MB, which is
        // why failure is an expected outcome here and becomes false instead of an exception.
        table->assign(size_t(image.width()) * size_t(image.height()) * 3, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Stored actions are outside input: NaN and infinities read as 0, the rest is held to 0..100
// before it is rounded to an int.
int thresholdParameter(const QVariant& value)
{
    const double v = value.toDouble();
    if (!std::isfinite(v))
        return 0;
    return int(std::lround(std::clamp(v, 0.0, 100.0)));
}

// The highest level with a count, or 255 when the channel has none.
int highestLevel(const int counts[256])
{
    for (int i = 255; i >= 0; --i)
        if (counts[i] != 0)
            return i;
    // Callers divide by this level, so an empty channel reports 255 rather than 0. A channel whose
    // pixels are all at level 0 still returns 0, and the callers handle that case themselves.
    return 255;
}

// The first level from the top at which the running count from 255 down reaches clip.
int levelFromTop(const double counts[256], double clip)
{
    double sum = 0.0;
    for (int i = 255; i >= 0; --i) {
        sum += counts[i];
        // With 3 counts at 255, 4 at 254 and a clip of 5, the sum goes 3, 7 and the answer is 254.
        // A clip of 0 is met at once and gives 255 even when that level is empty.
        if (sum >= clip)
            return i;
    }
    // Reached when the whole channel holds fewer counts than clip.
    return 255;
}

// Rounded with halves up into 0..255; a product that is not a finite number gives 0.
int roundedByte(double v)
{
    const double r = std::floor(v + 0.5);
    // Written as a negated comparison so that NaN, which fails every ordering test, gives 0.
    // Positive infinity passes it and ends at 255 below; 127.5 becomes 128.
    if (!(r > 0.0))
        return 0;
    return r >= 255.0 ? 255 : int(r);
}

// Three estimates for one colour, in the order of the divisors. percentileGains subtracts them
// index by index, so two sets can only be compared when both come from temperatures().
struct Temperatures {
    float t[3];
};

// Correlated colour temperature by the exponential fit of Hernandez-Andres, Lee and Romero, once
// for each white divisor.
Temperatures temperatures(float r, float g, float b)
{
    const float X = 0.4124f * r + 0.3576f * g + 0.1805f * b;
    const float Y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float divisors[3] = {0.9505f, 1.0f, 1.1218f};
    Temperatures out;
    for (int k = 0; k < 3; ++k) {
        const float d = divisors[k];
        const float n = -((X / d - 0.3366f) / (Y / d - 0.1735f));
        out.t[k] = 6253.80338f * std::exp(n / 0.92159f) - 949.86315f + 28.70599f * std::exp(n / 0.20039f) +
                   0.00004f * std::exp(n / 0.07125f);
    }
    return out;
}

// The largest entry, or 1 unless it is above 1 (NaN included).
float largestAboveOne(float a, float b, float c)
{
    float m = a;
    // A NaN in m is replaced by the next entry, while a NaN in b or c loses its comparison and is
    // passed over. So (0.4, 2.5, NaN) gives 2.5 and (0.4, 0.7, 0.2) gives 1.
    if (b > m || std::isnan(m))
        m = b;
    if (c > m || std::isnan(m))
        m = c;
    return m > 1.0f ? m : 1.0f;
}

} // namespace

FilterAutocolorWorker::FilterAutocolorWorker()
{
    auto* preset = new FilterWorkerPreset;
    preset->addLevel(10, QStringLiteral("option/low"));
    preset->addLevel(50, QStringLiteral("option/mid"));
    preset->addLevel(100, QStringLiteral("option/high"));
    // Levels are addressed by index: 1 is the middle entry, with the value 50.
    preset->setDefaultLevel(1);
    preset->setCurrentLevel(1);
    setPreset(preset);
}

FilterAutocolorWorker::~FilterAutocolorWorker() = default;

// Turns the chosen preset level into parameters that process understands, in mode "awb". Without a
// preset, or with a current index outside its levels, the threshold is 0, which labShift still
// runs at half rate.
ActionProperty FilterAutocolorWorker::presetProperty()
{
    const FilterWorkerPreset* levels = preset();
    const int current = levels ? levels->currentLevel() : -1;
    const int value = levels && current >= 0 && current < levels->levelCount() ? levels->levelValue(current) : 0;
    ActionProperty property;
    property.insert({{"mode", QStringLiteral("awb")}, {"threshold", value}});
    return property;
}

QImage FilterAutocolorWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    WeightedStepPlan plan(from, to);
    const QString mode = parameters.value(QStringLiteral("mode")).toString();
    const int threshold = thresholdParameter(parameters.value(QStringLiteral("threshold")));
    const bool autoLevel = parameters.value(QStringLiteral("autolevel")).toBool();
    const bool autoContrast = parameters.value(QStringLiteral("autocontrast")).toBool();
    // The kernels and whitePatch's own loop work on packed 32-bit premultiplied pixels, so other
    // formats are converted here, once for all modes.
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;

    // Stays false for an unknown mode and when labShift or chromaShift cannot get its table. The
    // new image has undefined pixels until something writes them, so it must not be returned in
    // that state.
    bool written = false;
    if (mode == QLatin1String("awb"))
        written = labShift(source, result, threshold, plan);
    else if (mode == QLatin1String("gray"))
        written = grayWorld(source, result, threshold, plan);
    else if (mode == QLatin1String("yuv"))
        written = chromaShift(source, result, threshold, plan);
    else if (mode == QLatin1String("retinex"))
        written = whitePatch(source, result, threshold, plan);
    else if (mode == QLatin1String("qm"))
        written = quadraticMapping(source, result, threshold, plan);
    else if (mode == QLatin1String("awbps"))
        written = clipAndGamma(source, result, threshold, plan);
    else if (mode == QLatin1String("awbxyz"))
        written = percentileGains(source, result, threshold, plan);
    // Any other mode changes no colour: the result is the source rather than the pixels as
    // allocated.
    if (!written)
        result = source.copy();

    // Levels run before contrast, so contrast measures the already levelled picture. Both get the
    // empty range to..to because the correction has used up the progress range. The threshold 0.1
    // equals what FilterColorWorker's own preset gives for its middle contrast level, 10 / 100.
    if (autoLevel || autoContrast) {
        FilterColorWorker stretch;
        stretch.setController(controller());
        if (autoLevel)
            result = stretch.process(result, {{"mode", "AutoLevel"}, {"threshold", 0.1}}, to, to);
        if (autoContrast)
            result = stretch.process(result, {{"mode", "AutoContrast"}, {"threshold", 0.1}}, to, to);
    }
    return result;
}

// Converts the picture into the Lab table, sums a and b over it, shifts the table by the means and
// converts it back. The steps share nothing but the table and the sums, so each must finish before
// the next one starts.
bool FilterAutocolorWorker::labShift(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan)
{
    std::vector<float> table;
    if (!allocateTable(&table, source))
        return false;
    plan.build({{"rgb2lab", 312.0}, {"absum", 19.0}, {"awb", 34.0}, {"lab2rgb", 391.0}});
    const int width = source.width(), height = source.height();
    const double n = double(width) * double(height);
    {
        const auto range = plan.beginStep("rgb2lab");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Rgb2LAB");
        req.setImages(source, result);
        runKernelRows(&req, {{"labTable", pointerVariant(table.data())}}, true, int(range.first), int(range.second));
    }
    double sumA = 0.0, sumB = 0.0;
    {
        const auto range = plan.beginStep("absum");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("AbSumOfLab");
        // Works over rows of the table, not over images: height is the number of items and width
        // tells the kernel how long a row is. The totals come back through the pointers to sumA
        // and sumB.
        runKernelN(&req,
                   {{"table", pointerVariant(table.data())}, {"width", width}, {"ta", pointerVariant(&sumA)}, {"tb", pointerVariant(&sumB)}},
                   height, int(range.first), int(range.second));
    }
    // An empty picture has nothing to shift (and no mean).
    const double avgA = n > 0 ? sumA / n : 0.0, avgB = n > 0 ? sumB / n : 0.0;
    // Threshold 0 gives a rate of 0.5, 50 gives 1.0 and 100 gives 1.5, so the lowest setting still
    // corrects.
    const double rate = threshold / 100.0 + 0.5;
    {
        const auto range = plan.beginStep("awb");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("AWBwithLab");
        runKernelN(&req,
                   {{"table", pointerVariant(table.data())}, {"width", width}, {"avga", avgA}, {"avgb", avgB}, {"rate", rate}},
                   height, int(range.first), int(range.second));
    }
    {
        const auto range = plan.beginStep("lab2rgb");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("LAB2Rgb");
        req.setImages(source, result);
        runKernelRows(&req, {{"labTable", pointerVariant(table.data())}}, true, int(range.first), int(range.second));
    }
    return true;
}

// Finds the pixels that are nearly grey in YUV, takes their mean U and V as the cast and subtracts
// it from the whole table. Only the two conversions are kernels; the measuring and shifting
// between them run as plain loops.
bool FilterAutocolorWorker::chromaShift(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan)
{
    std::vector<float> table;
    if (!allocateTable(&table, source))
        return false;
    plan.build({{"rgb2yuv", 10.0}, {"yuv2rgb", 10.0}});
    {
        const auto range = plan.beginStep("rgb2yuv");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Rgb2YUV601");
        req.setImages(source, result);
        runKernelRows(&req, {{"yuv", pointerVariant(table.data())}}, true, int(range.first), int(range.second));
    }
    // The largest chroma, relative to luma, that still counts as grey: 0.0485 at threshold 0,
    // 0.12125 at 50 and 0.194 at 100. At 50 a pixel with Y 100, U 4 and V -6 has the ratio 0.1 and
    // is counted.
    const float limit = (float(threshold) * 1.5f / 100.0f + 0.5f) * 0.097f;
    const size_t pixels = table.size() / 3;
    double sumU = 0.0, sumV = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const float* p = table.data() + 3 * i;
        const float ratio = (std::fabs(p[1]) + std::fabs(p[2])) / p[0];
        // Black (0 / 0) counts as grey.
        if (!(ratio > limit)) {
            ++count;
            sumU += p[1];
            sumV += p[2];
        }
    }
    // The offsets are the negated means, so adding them centres the near-grey pixels on zero
    // chroma. If no pixel qualified there is no mean, and the offset 0 leaves the colours alone.
    const float offU = count ? float(-(sumU / double(count))) : 0.0f;
    const float offV = count ? float(-(sumV / double(count))) : 0.0f;
    // Applied to all pixels, coloured ones too, since the cast lies over the entire picture. Y at
    // index 3 * i is left as it is.
    for (size_t i = 0; i < pixels; ++i) {
        table[3 * i + 1] += offU;
        table[3 * i + 2] += offV;
    }
    {
        const auto range = plan.beginStep("yuv2rgb");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("YUV6012Rgb");
        req.setImages(source, result);
        runKernelRows(&req, {{"yuv", pointerVariant(table.data())}}, true, int(range.first), int(range.second));
    }
    return true;
}

void FilterAutocolorWorker::countSource(const QImage& source, Histogram* histogram, WeightedStepPlan& plan)
{
    // Builds the plan for all histogram corrections, which is why they can begin "awb" without
    // building anything. It has to be called before that step, and it fills the histogram the
    // caller owns.
    plan.build({{"hist", 10.0}, {"awb", 10.0}});
    const auto range = plan.beginStep("hist");
    FilterHistogramWorker counter;
    counter.setController(controller());
    counter.process(source, {{"histogram", pointerVariant(histogram)}}, int(range.first), int(range.second));
}

bool FilterAutocolorWorker::grayWorld(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan)
{
    Histogram histogram;
    countSource(source, &histogram, plan);
    double mean[3];
    for (int c = 0; c < 3; ++c) {
        double sum = 0.0, count = 0.0;
        for (int i = 0; i < 256; ++i) {
            sum += double(i) * histogram.counts[c][i];
            count += histogram.counts[c][i];
        }
        mean[c] = sum / count;
    }
    // The strength moves each channel's mean part of the way to the common mean. With means 100,
    // 150, 200 and threshold 50, grey is 75, so the factors are (50 + 75) / 100 = 1.25, 1.0 and
    // (100 + 75) / 200 = 0.875.
    const double k = threshold / 100.0;
    const double grey = k * (mean[0] + mean[1] + mean[2]) / 3.0;
    double factor[3];
    for (int c = 0; c < 3; ++c) {
        factor[c] = ((1.0 - k) * mean[c] + grey) / mean[c];
        // An all-black picture gives 0 / 0 here. A channel without counts makes grey NaN as well,
        // so then all three factors fall back to 1.
        if (std::isnan(factor[c]))
            factor[c] = 1.0;
    }
    const auto range = plan.beginStep("awb");
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("AWBwithGrayworld");
    req.setImages(source, result);
    runKernelRows(&req, {{"fr", factor[0]}, {"fg", factor[1]}, {"fb", factor[2]}}, true, int(range.first),
                  int(range.second));
    return true;
}

bool FilterAutocolorWorker::whitePatch(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan)
{
    Histogram histogram;
    countSource(source, &histogram, plan);
    const double maxR = highestLevel(histogram.counts[0]);
    const double maxG = highestLevel(histogram.counts[1]);
    const double maxB = highestLevel(histogram.counts[2]);
    const double k = threshold / 100.0;
    // Brings the brightest red, and below it the brightest blue, towards the brightest green,
    // which is never changed. With maxR 200, maxG 240 and threshold 50 the factor is (100 + 120) /
    // 200 = 1.1.
    double fR = ((1.0 - k) * maxR + k * maxG) / maxR;
    double fB = ((1.0 - k) * maxB + k * maxG) / maxB;
    // Only 0 / 0 is caught. An infinite factor needs a channel that is 0 throughout, and 0 times
    // infinity is NaN, which roundedByte turns back into 0.
    if (std::isnan(fR))
        fR = 1.0;
    if (std::isnan(fB))
        fB = 1.0;
    // Begun to move the plan on; the returned range is not needed, as the loop below reports no
    // progress.
    plan.beginStep("awb");
    // A pass too light for the bands: run here, in memory order.
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const quint32 p = in[x];
            const int a = int(p >> 24);
            // Premultiplied: a raised colour byte stays within its alpha.
            const int r = std::min(a, roundedByte(double((p >> 16) & 0xff) * fR));
            const int b = std::min(a, roundedByte(double(p & 0xff) * fB));
            // The mask keeps alpha and green bit for bit; only red and blue are replaced.
            out[x] = (p & 0xff00ff00u) | (quint32(r) << 16) | quint32(b);
        }
    }
    return true;
}

bool FilterAutocolorWorker::quadraticMapping(const QImage& source, QImage& result, int threshold,
                                             WeightedStepPlan& plan)
{
    Histogram histogram;
    countSource(source, &histogram, plan);
    double top[3], s1[3], s2[3];
    for (int c = 0; c < 3; ++c) {
        // For red and blue this looks for a curve mu * v^2 + nu * v whose sum and maximum over the
        // channel match those of green. s1 is the sum of the levels and s2 the sum of their
        // squares.
        top[c] = highestLevel(histogram.counts[c]);
        // Doubles: the sum of squares passes 32 bits on any large picture.
        s1[c] = s2[c] = 0.0;
        for (int i = 0; i < 256; ++i) {
            s1[c] += double(i) * histogram.counts[c][i];
            s2[c] += double(i) * double(i) * histogram.counts[c][i];
        }
    }
    double matrix[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int side = 0; side < 2; ++side) {
        const int c = side == 0 ? 0 : 2;
        // mu * S2 + nu * S1 = S1 of green and mu * max^2 + nu * max = max of green.
        const double d = s2[c] * top[c] - top[c] * top[c] * s1[c];
        // Cramer's rule for the two equations. Red levels 100 and 200 against green 150 and 250
        // give d = -2000000, mu = -0.0025 and nu = 1.75, and the curve then maps 100 to 150 and
        // 200 to 250.
        double mu = (s1[1] * top[c] - s1[c] * top[1]) / d;
        double nu = (s2[c] * top[1] - top[c] * top[c] * s1[1]) / d;
        // One value (or none) in the channel leaves the system singular: the channel keeps its
        // values rather than being thrown to 0 or 255.
        if (!std::isfinite(mu) || !std::isfinite(nu) || !std::isfinite(float(mu)) || !std::isfinite(float(nu))) {
            mu = 0.0;
            nu = 1.0;
        }
        // Red takes entries 0 and 1, blue 2 and 3; the others stay 0. The kernel gets a pointer to
        // this local array, so it must live until runKernelRows has returned.
        matrix[2 * side] = mu;
        matrix[2 * side + 1] = nu;
    }
    const auto range = plan.beginStep("awb");
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("AWBwithQM");
    req.setImages(source, result);
    runKernelRows(&req, {{"matrix", pointerVariant(matrix)}, {"rate", threshold / 100.0}}, true, int(range.first),
                  int(range.second));
    return true;
}

bool FilterAutocolorWorker::clipAndGamma(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan)
{
    Histogram histogram;
    countSource(source, &histogram, plan);
    const double n = double(source.width()) * double(source.height());
    // 0.1 percent of all channel values.
    const double clip = std::trunc(3.0 * n * 0.1 / 100.0);
    double all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = double(histogram.counts[0][i]) + histogram.counts[1][i] + histogram.counts[2][i];
    int low = 0;
    double sum = 0.0;
    for (int i = 0; i < 256; ++i) {
        sum += all[i];
        if (sum >= clip) {
            low = i;
            break;
        }
    }
    const int high = levelFromTop(all, clip);
    double mean[3];
    for (int c = 0; c < 3; ++c) {
        double weighted = 0.0, count = 0.0;
        for (int j = 0; j < 256; ++j) {
            double s;
            // The two outer tests also protect the division: if high is not above low, each j
            // meets one of them and high - low is never used as a divisor.
            if (j <= low)
                s = 0.0;
            else if (j >= high)
                s = 255.0;
            else
                s = double(j - low) * 255.0 / double(high - low);
            weighted += histogram.counts[c][j] * s;
            count += histogram.counts[c][j];
        }
        mean[c] = weighted / count;
    }
    Level level;
    // The gamma of a channel is the ratio of its log mean to the log of the common mean. Means of
    // 100, 128 and 156 average 128, so the first channel gets -0.936 / -0.689 = 1.358, and 1.179
    // at threshold 50.
    const float ref = std::log(float(((mean[0] + mean[1] + mean[2]) / 3.0) / 255.0));
    for (int c = 0; c < 3; ++c) {
        double m = mean[c];
        // Keeps a nearly black channel away from the logarithm of 0.
        if (m <= 1.0)
            m = 1.01;
        float gamma = std::log(float(m / 255.0)) / ref;
        // Must come before the clamp, which would let NaN through.
        if (std::isnan(gamma))
            gamma = 0.1f;
        gamma = std::clamp(gamma, 0.1f, 10.0f);
        level.channel(c + 1)->setGamma(float((gamma - 1.0) * threshold / 100.0 + 1.0));
    }
    // Channel 0 carries the clip points for all colours, while channels 1 to 3 hold the gammas of
    // red, green and blue. toLut joins them, so the picture is corrected in one pass.
    level.channel(0)->setInputLow(float(low));
    level.channel(0)->setInputHigh(float(high));
    const Lut lut = level.toLut();
    const auto range = plan.beginStep("awb");
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Lut");
    req.setImages(source, result);
    runKernelRows(&req, {{"lutRgb", pointerVariant(&lut)}}, true, int(range.first), int(range.second));
    return true;
}

bool FilterAutocolorWorker::percentileGains(const QImage& source, QImage& result, int threshold,
                                            WeightedStepPlan& plan)
{
    Histogram histogram;
    countSource(source, &histogram, plan);
    const double n = double(source.width()) * double(source.height());
    // 2 percent of the pixels at threshold 0, 6 at 100.
    const double clip = std::trunc(n * (threshold * 4.0 / 100.0 + 2.0) / 100.0);
    float high[3];
    for (int c = 0; c < 3; ++c) {
        double counts[256];
        for (int i = 0; i < 256; ++i)
            counts[i] = histogram.counts[c][i];
        high[c] = float(levelFromTop(counts, clip));
    }
    const Temperatures t1 = temperatures(high[0], high[1], high[2]);
    // The reference is a neutral colour at green's level, so the differences below compare the
    // picture's highlights with grey of the same green.
    const Temperatures t2 = temperatures(high[1], high[1], high[1]);
    float gain[3] = {1.0f, 1.0f, 1.0f};
    // With highs of 200, 220 and 240 the gains are 1.1 for red and 0.917 for blue. If green is 0
    // at its percentile there is no target, and both gains stay 1.
    if (high[1] != 0.0f) {
        gain[0] = high[1] / high[0];
        gain[2] = high[1] / high[2];
    }
    // p grows only when the highlights lie more than 100 above the reference for some divisor, q
    // when they lie more than 100 below. Otherwise both are 1 and each offset is simply gain - 1.
    const float p = largestAboveOne((t1.t[0] - t2.t[0]) / 100.0f, (t1.t[1] - t2.t[1]) / 100.0f,
                                    (t1.t[2] - t2.t[2]) / 100.0f);
    const float q = largestAboveOne((t2.t[0] - t1.t[0]) / 100.0f, (t2.t[1] - t1.t[1]) / 100.0f,
                                    (t2.t[2] - t1.t[2]) / 100.0f);
    float offset[3] = {(gain[0] - 1.0f) * p, 0.0f, (gain[2] - 1.0f) * q};
    // A red or blue that is black at its percentile has no gain to give: it keeps its values
    // instead of turning every lit pixel of it white.
    for (int c : {0, 2})
        if (!std::isfinite(gain[c]) || !std::isfinite(offset[c])) {
            gain[c] = 1.0f;
            offset[c] = 0.0f;
        }
    const auto range = plan.beginStep("awb");
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("AWBwithXYZ");
    req.setImages(source, result);
    runKernelRows(&req, {{"gainfactor", pointerVariant(gain)}, {"offset", pointerVariant(offset)}, {"rate", 1.0}}, true,
                  int(range.first), int(range.second));
    return true;
}
