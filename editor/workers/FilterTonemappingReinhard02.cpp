#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>

// The global photographic operator of Reinhard et al. (2002): the luminance is scaled by the key
// over its log average and compressed by L (1 + L / white²) / (1 + L), the white being the
// largest scaled luminance. The statistics pass measures the photo so that the colour table is
// mapped with the photo's figures.

namespace {

// ln(i / 255 + 0.00001): gray 0 still has a logarithm.
void fillLogTable(float* table)
{
    for (int i = 0; i < 256; ++i)
        table[i] = std::log(float(i) / 255.0f + 0.00001f);
}

// Copies gray into level and returns the log average of gray, in the plan's step "logavg".
float logAverage(FilterTonemappingEngine& engine, Array2D<float>& level, const float* table)
{
    const auto range = engine.plan.beginStep("logavg");
    float sum = 0;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ReinhardLogavg");
    engine.runKernelN(&request,
                      {{"level", pointerVariant(level.data)}, {"gray", pointerVariant(engine.gray.data)},
                       {"sum", pointerVariant(&sum)}, {"logbuf", pointerVariant(table)},
                       {"width", int(engine.gray.cols)}},
                      int(engine.gray.rows), int(range.first), int(range.second));
    const double count = double(engine.gray.cols) * double(engine.gray.rows);
    return count > 0 ? std::exp(float(double(sum) / count)) : 0.0f;
}

void scaleToKey(FilterTonemappingEngine& engine, Array2D<float>& level, float scalefactor, float key)
{
    const auto range = engine.plan.beginStep("scalemid");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ReinhardScalemid");
    engine.runKernelN(&request,
                      {{"level", pointerVariant(level.data)}, {"scalefactor", double(scalefactor)},
                       {"key", double(key)}, {"width", int(level.cols)}},
                      int(level.rows), int(range.first), int(range.second));
}

} // namespace

float FilterTonemappingEngine::maxValue(const Array2D<float>& plane)
{
    const auto range = plan.beginStep("maxval");
    if (!plane.data || plane.elements() == 0)
        return 0.0f;
    float result = plane.data[0];
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapMaxvalue");
    runKernelN(&request,
               {{"level", pointerVariant(plane.data)}, {"maxval", pointerVariant(&result)}, {"width", int(plane.cols)}},
               int(plane.rows), int(range.first), int(range.second));
    return result;
}

QVariantMap FilterTonemappingEngine::reinhard02Statistics(const QImage& photo, float key)
{
    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("reinhard02", true));
    plan.update();
    prepareLuminance(photo);
    if (isCanceled())
        return QVariantMap();
    Array2D<float> level(gray.cols, gray.rows);
    float table[256];
    fillLogTable(table);
    const float average = logAverage(*this, level, table);
    if (isCanceled())
        return QVariantMap();
    scaleToKey(*this, level, 1.0f / average, key);
    if (isCanceled())
        return QVariantMap();
    const float maximum = maxValue(level);
    return {{"logavg", average}, {"maxval", maximum}};
}

void FilterTonemappingEngine::reinhard02(const QImage& table, QImage& output, float gamma, float key, float, int,
                                         int, int, bool, const QVariantMap& statistics)
{
    plan.clearSteps();
    plan.append(ProgressSteps::tonemapOperator("reinhard02"));
    plan.update();
    prepareChannels(table, gamma);
    if (isCanceled())
        return;
    Array2D<float> level(gray.cols, gray.rows);
    float logTable[256];
    fillLogTable(logTable);
    float average = logAverage(*this, level, logTable);
    if (!statistics.isEmpty())
        average = statistics.value("logavg").toFloat();
    if (isCanceled())
        return;
    scaleToKey(*this, level, 1.0f / average, key);
    if (isCanceled())
        return;
    const float white = statistics.isEmpty() ? maxValue(level) : statistics.value("maxval").toFloat();
    const auto range = plan.beginStep("tonemap");
    const float lmax = white * white;
    if (lmax > 0.0f) {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("ReinhardTonemap");
        runKernelN(&request, {{"level", pointerVariant(level.data)}, {"lmax", double(lmax)}, {"width", int(level.cols)}},
                   int(level.rows), int(range.first), int(range.second));
    } else {
        // A key of 0 or a black photo has no white point: the curve would divide by 0, so the
        // luminance is left at 0.
        std::fill_n(level.data, level.elements(), 0.0f);
    }
    if (isCanceled())
        return;
    scaleChannels(level);
    if (!isCanceled())
        writeResult(table, output);
}
