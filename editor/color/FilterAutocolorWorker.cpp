/*
 * Balances colour by moving the picture into a float table of three values per pixel, shifting its
 * two colour components by a mean and converting back. process() picks labShift() or chromaShift()
 * by mode, and both read the source and fill the result it allocated. They return false when the
 * table cannot be allocated, and process() then falls back to a copy of the source. Optional level
 * and contrast stretches run last, on whatever image came out of that.
 */
#include "editor/color/FilterAutocolorWorker.h"

#include "editor/filter/FilterColorWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

// Kernel parameters travel as QVariants, so addresses are wrapped as void pointers without their
// type. The target must outlive the kernel run.
QVariant pointer(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// Three floats per pixel, or nothing when the picture is too large to hold them.
bool allocateTable(std::vector<float>* table, const QImage& image)
{
    try {
        // The casts come before the product because it can pass the int range: 30000 x 30000 x 3
        // is 2.7 billion.
        table->assign(size_t(image.width()) * size_t(image.height()) * 3, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

FilterAutocolorWorker::FilterAutocolorWorker()
{
    auto* preset = new FilterWorkerPreset;
    preset->addLevel(10, QStringLiteral("option/low"));
    preset->addLevel(50, QStringLiteral("option/mid"));
    preset->addLevel(100, QStringLiteral("option/high"));
    // Levels are addressed by index, not by value: 1 is the middle entry, whose threshold is 50.
    preset->setDefaultLevel(1);
    preset->setCurrentLevel(1);
    setPreset(preset);
}

FilterAutocolorWorker::~FilterAutocolorWorker() = default;

ActionProperty FilterAutocolorWorker::presetProperty()
{
    const FilterWorkerPreset* levels = preset();
    const int current = levels ? levels->currentLevel() : -1;
    // A missing preset or an index outside the list gives threshold 0, which still runs the
    // balance at its weakest setting.
    const int value = levels && current >= 0 && current < levels->levelCount() ? levels->levelValue(current) : 0;
    ActionProperty property;
    property.insert({{"mode", QStringLiteral("awb")}, {"threshold", value}});
    return property;
}

QImage FilterAutocolorWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    WeightedStepPlan plan(from, to);
    const QString mode = parameters.value(QStringLiteral("mode")).toString();
    const int threshold = parameters.value(QStringLiteral("threshold")).toInt();
    const bool autoLevel = parameters.value(QStringLiteral("autolevel")).toBool();
    const bool autoContrast = parameters.value(QStringLiteral("autocontrast")).toBool();
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;

    // Stays false for an unknown mode and also when a table could not be allocated. The new result
    // image has undefined pixels until a kernel fills it.
    bool written = false;
    if (mode == QLatin1String("awb"))
        written = labShift(source, result, threshold, plan);
    else if (mode == QLatin1String("yuv"))
        written = chromaShift(source, result, threshold, plan);
    // Any other mode (and the histogram modes, until they are built) changes no colour: the
    // result is the source rather than the pixels as allocated.
    if (!written)
        result = source.copy();

    // The stretches get the empty range to..to, because the balance has already been given the
    // whole of from..to. With both flags set, contrast works on the levelled image.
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

// Four kernel passes share one table: convert to Lab, sum a and b, shift them, convert back. The
// order is fixed, as each pass reads what the one before left in the table or in the sums.
bool FilterAutocolorWorker::labShift(const QImage& source, QImage& result, int threshold, WeightedStepPlan& plan)
{
    std::vector<float> table;
    if (!allocateTable(&table, source))
        return false;
    // The two conversions carry 703 of the 756 weight units, the sums and the shift only 53.
    plan.build({{"rgb2lab", 312.0}, {"absum", 19.0}, {"awb", 34.0}, {"lab2rgb", 391.0}});
    const int width = source.width(), height = source.height();
    // Multiplied as doubles, so a large picture cannot overflow an int here.
    const double n = double(width) * double(height);
    {
        const auto range = plan.beginStep("rgb2lab");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Rgb2LAB");
        req.setImages(source, result);
        runKernelRows(&req, {{"labTable", pointer(table.data())}}, true, int(range.first), int(range.second));
    }
    // The kernel fills these through the pointers passed as "ta" and "tb". They are divided right
    // below, so the run has to be finished when runKernelN() returns.
    double sumA = 0.0, sumB = 0.0;
    {
        const auto range = plan.beginStep("absum");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("AbSumOfLab");
        runKernelN(&req,
                   {{"table", pointer(table.data())}, {"width", width}, {"ta", pointer(&sumA)}, {"tb", pointer(&sumB)}},
                   height, int(range.first), int(range.second));
    }
    // An empty picture has nothing to shift (and no mean).
    const double avgA = n > 0 ? sumA / n : 0.0, avgB = n > 0 ? sumB / n : 0.0;
    // Threshold 0 gives rate 0.5, 50 gives 1.0 and 100 gives 1.5, so even the lowest setting keeps
    // a shift.
    const double rate = threshold / 100.0 + 0.5;
    {
        const auto range = plan.beginStep("awb");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("AWBwithLab");
        runKernelN(&req,
                   {{"table", pointer(table.data())}, {"width", width}, {"avga", avgA}, {"avgb", avgB}, {"rate", rate}},
                   height, int(range.first), int(range.second));
    }
    {
        const auto range = plan.beginStep("lab2rgb");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("LAB2Rgb");
        req.setImages(source, result);
        runKernelRows(&req, {{"labTable", pointer(table.data())}}, true, int(range.first), int(range.second));
    }
    return true;
}

// Unlike labShift(), the mean is taken only over pixels with little chroma for their brightness,
// so strongly coloured areas do not pull it. The offset found is then applied to every pixel.
// Measuring and shifting run here on the calling thread, between the two kernel passes.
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
        runKernelRows(&req, {{"yuv", pointer(table.data())}}, true, int(range.first), int(range.second));
    }
    // A higher threshold accepts more pixels as near-grey: 0 gives a limit of 0.0485, 50 gives
    // 0.12125 and 100 gives 0.194.
    const float limit = (float(threshold) * 1.5f / 100.0f + 0.5f) * 0.097f;
    const size_t pixels = table.size() / 3;
    double sumU = 0.0, sumV = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const float* p = table.data() + 3 * i;
        // Chroma relative to brightness: values 100, 4 and -5 give 0.09, which counts as near-grey
        // at threshold 50 but not at threshold 0.
        const float ratio = (std::fabs(p[1]) + std::fabs(p[2])) / p[0];
        // Black (0 / 0) counts as grey.
        if (!(ratio > limit)) {
            ++count;
            sumU += p[1];
            sumV += p[2];
        }
    }
    // The negated mean brings the average chroma of the counted pixels to zero. With no pixel
    // counted the offset is 0, which also avoids a division by zero.
    const float offU = count ? float(-(sumU / double(count))) : 0.0f;
    const float offV = count ? float(-(sumV / double(count))) : 0.0f;
    for (size_t i = 0; i < pixels; ++i) {
        table[3 * i + 1] += offU;
        table[3 * i + 2] += offV;
    }
    {
        const auto range = plan.beginStep("yuv2rgb");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("YUV6012Rgb");
        req.setImages(source, result);
        runKernelRows(&req, {{"yuv", pointer(table.data())}}, true, int(range.first), int(range.second));
    }
    return true;
}
