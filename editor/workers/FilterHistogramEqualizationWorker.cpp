/*
 * Equalises a picture in three kernel runs that share two buffers, a plane and a histogram table.
 * The first two runs take a reduced copy of the picture; the last takes the full source and writes
 * the result. All of them get one parameter map that carries raw pointers to the buffers, and its
 * "mode" is rewritten before each run. The order is fixed, since the last run relies on what the
 * earlier ones left behind.
 */
#include "editor/workers/FilterHistogramEqualizationWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr int kBins = 128;

QVariant pointer(void* p)
{
    return QVariant::fromValue(p);
}

// Stored values are outside input: unreadable ones give 0, the rest stay in a range where the
// window and the boost arithmetic cannot overflow.
int boundedInt(const QVariantMap& parameters, const char* key, int low, int high)
{
    bool ok = false;
    const double v = parameters.value(QLatin1String(key)).toDouble(&ok);
    // The clamp precedes the conversion because casting an out-of-range double to int is
    // undefined. The fraction is dropped, so 49.9 reads as 49.
    return ok && std::isfinite(v) ? int(std::clamp(v, double(low), double(high))) : 0;
}

} // namespace

FilterHistogramEqualizationWorker::FilterHistogramEqualizationWorker() = default;

FilterHistogramEqualizationWorker::~FilterHistogramEqualizationWorker() = default;

// Two straight lines that meet at 50, the second steeper: 25 gives 3.5 / 1000 = 0.0035 and 75
// gives (25 * 0.66 + 7) / 1000 = 0.0235.
double FilterHistogramEqualizationWorker::clipLevel(int amount)
{
    return amount <= 50 ? amount * 7 / 50.0 / 1000.0 : ((amount - 50) * 0.66 + 7) / 1000.0;
}

QImage FilterHistogramEqualizationWorker::process(const QImage& input, const QVariantMap& parameters,
                                                  int progressFrom, int progressTo)
{
    const QImage source = prepareSource(input);
    if (source.isNull())
        return QImage();
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("scale", 13);
    plan.addStep("prehist", 7);
    plan.addStep("calc", 311);
    plan.addStep("apply", 113);
    plan.update();

    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // A cancelled run keeps what its columns wrote; the rest stays clear rather than undefined.
    result.fill(0);

    const int amount = boundedInt(parameters, "amount", 0, 100);
    // Callers reach 100; the bound keeps a stored window from sweeping the copy for hours.
    int window = boundedInt(parameters, "radius", -1000, 1000);
    const int saturation = boundedInt(parameters, "saturation", -100000, 100000);
    const int shorter = std::min(source.width(), source.height());
    // Keeps the window in proportion on small pictures: 120 becomes 60 when the shorter side is
    // 480. A small window can drop to 0 here, which the lower bound of 1 in the kernel map
    // catches.
    if (shorter < 960)
        window = int(double(window) * shorter / 960);

    auto range = plan.beginStep("scale");
    const QImage copy = scaleDownForProcessing(source, int(range.first), int(range.second));
    if (copy.isNull())
        return result;

    const size_t planeSize = size_t(source.width()) * size_t(source.height());
    const size_t tableSize = size_t(copy.width()) * size_t(copy.height()) * kBins;
    std::unique_ptr<qint16[]> plane(new (std::nothrow) qint16[planeSize]());
    // The table holds 128 entries per copy pixel, so a 960 x 1280 copy needs about 315 MB. The
    // non-throwing new turns a failed allocation into a clear result instead of an exception.
    std::unique_ptr<qint16[]> table(new (std::nothrow) qint16[tableSize]);
    if (!plane || !table)
        return result;

    QVariantMap kernel{{"srcdata", pointer(plane.get())},
                       {"histdata", pointer(table.get())},
                       {"srcdatawidth", uint(copy.width())},
                       {"srcdataheight", uint(copy.height())},
                       {"cliplevel", clipLevel(amount)},
                       {"windowsize", uint(std::max(1, window))},
                       {"saturation", uint(saturation)}};
    {
        kernel.insert(QStringLiteral("mode"), QStringLiteral("prehist"));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("HistEqualization");
        request.setSourceImage(copy);
        range = plan.beginStep("prehist");
        runKernelColumns(&request, kernel, true, int(range.first), int(range.second));
    }
    {
        kernel.insert(QStringLiteral("mode"), QStringLiteral("calc"));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("HistEqualizationCPU");
        request.setSourceImage(copy);
        range = plan.beginStep("calc");
        runKernelColumns(&request, kernel, true, int(range.first), int(range.second));
    }
    {
        // Only this run sees the full-size picture, while "srcdatawidth" and "srcdataheight" still
        // give the copy's size, by which the table is laid out.
        kernel.insert(QStringLiteral("mode"), QStringLiteral("apply"));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("HistEqualization");
        request.setImages(source, result);
        range = plan.beginStep("apply");
        runKernelColumns(&request, kernel, true, int(range.first), int(range.second));
    }
    return result;
}
