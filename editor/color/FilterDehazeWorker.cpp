/*
 * Works in two cached stages, followed by an optional lightening of the shadows. computeHazeMap
 * leaves a grey map in m_hazeMap and its airlight in m_airlight; recover reads both, so it can run
 * only after a map exists. process decides whether the map is computed or taken from the cache,
 * and notes the GPU error count that runFailed later compares with. The shadow worker is owned
 * here and has a cache of its own, which is reset whenever its input is made anew.
 */
#include "editor/color/FilterDehazeWorker.h"

#include "common/shell/AppLog.h"
#include "editor/workers/FilterHighlightShadowWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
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

// Stored maps are outside input: amounts and percentages are kept to the page's ranges, so the
// kernel's float arithmetic stays finite; unreadable values take the fallback.
QVariant boundedInt(const QVariantMap& parameters, const char* key, int fallback, int low, int high)
{
    // A missing key gives an invalid variant rather than the fallback, which is reserved for
    // values that do not read as numbers. Infinities end at a bound, and fractions are cut off, so
    // 42.9 becomes 42.
    const auto it = parameters.constFind(QLatin1String(key));
    if (it == parameters.constEnd())
        return QVariant();
    bool ok = false;
    const double v = it.value().toDouble(&ok);
    return ok && v == v ? int(std::clamp(v, double(low), double(high))) : fallback;
}

} // namespace

FilterDehazeWorker::FilterDehazeWorker()
    : m_shadowWorker(new FilterHighlightShadowWorker)
{
    auto* preset = new FilterWorkerPreset;
    // Ten levels hold 5, 15 and so on up to 95, each labelled five higher, "10%" to "100%".
    // Counted from 0, level 8 holds 85, the amount presetProperty falls back to without a preset.
    for (int value = 5; value <= 95; value += 10)
        preset->addLevel(value, QStringLiteral("%1%").arg(value + 5), QString());
    preset->setDefaultLevel(8);
    preset->setCurrentLevel(8);
    setPreset(preset);
}

FilterDehazeWorker::~FilterDehazeWorker()
{
    delete m_shadowWorker;
}

// All three stores derive from the picture, so they are dropped together; a map left behind would
// belong to the old one.
void FilterDehazeWorker::resetCache(const QVariant&)
{
    m_cache.clear();
    m_hazeMap = QImage();
    m_shadowWorker->resetCache(QVariant());
}

bool FilterDehazeWorker::runFailed() const
{
    // Valid only after process has stored the count at the start: a different count means a GPU
    // step failed during this run. Without a controller, cancelling is the one reason to fail.
    return isCanceled() || (controller() && controller()->gpuErrors() != m_gpuErrorsAtStart);
}

ActionProperty FilterDehazeWorker::presetProperty()
{
    ActionProperty property;
    property.insert({{"amount", preset() ? preset()->currentValue() : 85}});
    return property;
}

QImage FilterDehazeWorker::process(const QImage& input, const QVariantMap& parameters, int progressFrom, int progressTo)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    m_gpuErrorsAtStart = controller() ? controller()->gpuErrors() : 0;
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("pre", 83);
    plan.addStep("post", 74);
    plan.update();
    QVariantMap key;
    key.insert(QStringLiteral("inverse"), parameters.value(QStringLiteral("inverse")));
    key.insert(QStringLiteral("smooth"), parameters.value(QStringLiteral("smooth")));
    // The key takes the bounded value, so a stored 150 and a stored 100 share one map.
    key.insert(QStringLiteral("cutoff"), boundedInt(parameters, "cutoff", 0, 0, 100));
    const QImage cached = m_cache.image(QStringLiteral("pre"), key, source.size());
    // m_hazeMap is tested as well because computeHazeMap empties it first and leaves it empty when
    // it cannot allocate the map.
    if (cached.isNull() || m_hazeMap.isNull()) {
        const auto range = plan.beginStep("pre");
        computeHazeMap(source, key, from(range), to(range));
        if (m_hazeMap.isNull())
            return QImage();
        // A map from a failed run still serves the rest of that run but is not stored, so the next
        // run computes it again.
        if (!runFailed())
            m_cache.setImage(QStringLiteral("pre"), 0, key, m_hazeMap, source.size());
        m_shadowWorker->resetCache(QVariant());
    } else {
        // The step leaves the plan before "post" asks for its range, as no time is spent on a
        // cached map.
        plan.removeStep("pre", true);
        m_hazeMap = cached;
    }
    const auto range = plan.beginStep("post");
    return recover(source, parameters, from(range), to(range));
}

void FilterDehazeWorker::computeHazeMap(const QImage& source, const QVariantMap& key, int progressFrom, int progressTo)
{
    ++m_hazeMapRuns;
    // Emptied before any early return, since process takes a null map as the sign of failure.
    m_hazeMap = QImage();
    const int w = source.width(), h = source.height();
    QImage map(source.size(), QImage::Format_Alpha8);
    if (map.isNull())
        return;
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("darkest", 19);
    plan.addStep("gaussian", 60);
    plan.addStep("maxval", 3);
    plan.update();
    // The kernels address the map as one block of width bytes per row.
    std::vector<uchar> darkest(size_t(w) * size_t(h));
    std::vector<uchar> mapBytes(size_t(w) * size_t(h));
    {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DehazeDarkest");
        request.setSourceImage(source);
        const auto range = plan.beginStep("darkest");
        runKernelRows(&request, {{"inverse", key.value("inverse")}, {"type", 1}, {"dst", pointerVariant(darkest.data())}},
                      true, from(range), to(range));
    }
    {
        std::vector<uchar> scratch(size_t(w) * size_t(h));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DehazeNogpu");
        request.setSourceImage(source);
        const auto range = plan.beginStep("gaussian");
        // Smoothing reads the darkest values and writes mapBytes, with scratch as the buffer
        // between the row and column passes. The separate buffer matters because the second pass
        // needs the whole result of the first.
        runKernelRowsThenColumns(&request,
                                 {{"cutoff", key.value("cutoff")},
                                  {"type", 3},
                                  {"src", pointerVariant(darkest.data())},
                                  {"dst", pointerVariant(mapBytes.data())},
                                  {"buf", pointerVariant(scratch.data())}},
                                 true, from(range), to(range));
    }
    int airlight = 0;
    {
        // The airlight is taken from the smoothed map, not from the raw darkest values, so this
        // step has to follow the smoothing.
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DehazeNogpu");
        request.setSourceImage(source);
        const auto range = plan.beginStep("maxval");
        runKernelRows(&request, {{"type", 6}, {"src", pointerVariant(mapBytes.data())}, {"airlight", pointerVariant(&airlight)}},
                      true, from(range), to(range));
    }
    // Alpha8 rows are aligned to 4 bytes: at width 5 a row takes 8 bytes, so one copy of the whole
    // block would shift each row after the first.
    for (int y = 0; y < h; ++y)
        std::copy_n(mapBytes.data() + size_t(y) * size_t(w), w, map.scanLine(y));
    m_airlight = airlight;
    m_hazeMap = map;
}

QImage FilterDehazeWorker::recover(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    const int w = source.width(), h = source.height();
    const double shadowValue = parameters.value(QStringLiteral("dehaze_shadow")).toDouble();
    // NaN becomes 0, and the clamp keeps the cast to int within range. Fractions are cut off, so
    // 0.7 gives 0 and the shadow step is skipped.
    const int shadow = shadowValue == shadowValue ? int(std::clamp(shadowValue, -1e6, 1e6)) : 0;
    // In testing mode the map itself can be returned as an opaque grey picture, before any
    // recovery.
    if (isTestingMode() && parameters.value(QStringLiteral("test_mode")).toInt() == 1) {
        QImage grey(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (grey.isNull())
            return grey;
        for (int y = 0; y < h; ++y) {
            const uchar* in = m_hazeMap.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(in[x], in[x], in[x]);
        }
        return grey;
    }
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("dehaze", 78);
    plan.addStep("hshadow", 264);
    // Removed before update() so that the dehaze step does not share the range with a step that
    // will not run.
    if (shadow < 1)
        plan.removeStep("hshadow", true);
    plan.update();
    // The shadow amount is not part of the key because the stored image is the one before
    // lightening; moving that slider reruns the shadow worker alone.
    const QVariantMap key{{"airlight", m_airlight},
                          {"tolerance", boundedInt(parameters, "tolerance", 0, 0, 100)},
                          {"amount", boundedInt(parameters, "amount", 0, 0, 100)}};
    QImage output = m_cache.image(QStringLiteral("dehaze"), key, source.size());
    if (output.isNull()) {
        ++m_recoveryRuns;
        if (m_airlight == 0) {
            // A map of zeros means no haze: transmission 1, where the formula would divide 0 by 0.
            output = source.copy();
        } else {
            output = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
            if (output.isNull())
                return output;
            // The map's rows are padded to 4 bytes; the kernel reads width bytes per row.
            std::vector<uchar> dark(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y)
                std::copy_n(m_hazeMap.constScanLine(y), w, dark.data() + size_t(y) * size_t(w));
            // The band adds pointers and settings to a copy, so the cache key stays free of
            // addresses that change from run to run.
            QVariantMap band = key;
            band.insert(QStringLiteral("type"), 8);
            band.insert(QStringLiteral("dark"), pointerVariant(dark.data()));
            band.insert(QStringLiteral("inverse"), parameters.value(QStringLiteral("inverse")));
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("Dehaze");
            request.setImages(source, output);
            const auto range = plan.beginStep("dehaze");
            runKernelRows(&request, band, true, from(range), to(range));
        }
        if (!runFailed())
            m_cache.setImage(QStringLiteral("dehaze"), 10, key, output, source.size());
        // The shadow worker's cached stages were made from the previous dehazed image and must not
        // be applied to this one.
        m_shadowWorker->resetCache(QVariant());
    } else {
        plan.removeStep("dehaze", true);
    }
    if (shadow > 0) {
        const auto range = plan.beginStep("hshadow");
        // The controller is lent for this one call and taken back afterwards, so the shadow worker
        // keeps no pointer to it between runs.
        m_shadowWorker->setController(controller());
        output = m_shadowWorker->process(output, {{"highlightAlpha", 0}, {"shadowAlpha", shadow}}, from(range),
                                         to(range));
        m_shadowWorker->setController(nullptr);
    }
    return output;
}
