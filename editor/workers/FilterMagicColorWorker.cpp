/*
 * Enhances a picture by running one haze recovery up to twice, first on the picture and then, in
 * inverse mode, on the output of the first pass. Each pass needs a darkest-channel map and the
 * airlight measured from it, so a map is computed or taken from the cache before its recovery
 * runs. The cache holds the normal map at level 0, the dehazed picture at level 10 and the inverse
 * map at level 11, each stage depending on the ones below. The airlights live in a member beside
 * the cache, so a cached map is usable only while its airlight is still there.
 */
#include "editor/workers/FilterMagicColorWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>

namespace {

int from(const std::pair<double, double>& range)
{
    return int(range.first);
}

int to(const std::pair<double, double>& range)
{
    return int(range.second);
}

// Stored maps are outside input: amounts and percentages are kept to 0..100, so the kernels'
// arithmetic stays finite; values that do not read as numbers count as 0.
void bound(QVariantMap* parameters, const char* key)
{
    // A missing key stays missing, and enhance() then reads a missing amount as 0, which skips
    // that pass. Present values lose their fraction: 47.9 becomes 47, 150 becomes 100 and -3
    // becomes 0.
    const auto it = parameters->find(QLatin1String(key));
    if (it == parameters->end())
        return;
    bool ok = false;
    const double v = it.value().toDouble(&ok);
    it.value() = ok && std::isfinite(v) ? int(std::clamp(v, 0.0, 100.0)) : 0;
}

// The kernels address a map as one block of width bytes per row; an Alpha8 image pads its rows.
std::vector<uchar> packed(const QImage& map)
{
    // QImage aligns rows to four bytes, so a map 5 pixels wide has rows of 8 bytes; here row y
    // starts at 5 * y instead.
    const int w = map.width(), h = map.height();
    std::vector<uchar> bytes(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(map.constScanLine(y), w, bytes.data() + size_t(y) * size_t(w));
    return bytes;
}

} // namespace

FilterMagicColorWorker::FilterMagicColorWorker()
{
    auto* preset = new FilterWorkerPreset;
    // Ten levels with values 5, 15 .. 95, each labelled 5 higher, so the labels run from 10% to
    // 100%. Counted from 0, level 8 has the value 85 and the label 90%; presetProperty() falls
    // back to the same 85.
    for (int value = 5; value <= 95; value += 10)
        preset->addLevel(value, QStringLiteral("%1%").arg(value + 5), QString());
    preset->setDefaultLevel(8);
    preset->setCurrentLevel(8);
    setPreset(preset);
}

FilterMagicColorWorker::~FilterMagicColorWorker() = default;

// The cache lookups compare parameters and size, not pixels, so this has to run before another
// picture of the same size is processed. The airlights are cleared together with the maps they
// belong to.
void FilterMagicColorWorker::resetCache(const QVariant&)
{
    m_cache.clear();
    m_normalMap = QImage();
    m_inverseMap = QImage();
    m_airlight[0] = m_airlight[1] = 0;
}

ActionProperty FilterMagicColorWorker::presetProperty()
{
    const int value = preset() ? preset()->currentValue() : 85;
    ActionProperty property;
    property.insert({{"amount", value}, {"amountDrk", value}, {"amountBrt", value}});
    return property;
}

// Errors are counted against the value process() noted at its start, so those of earlier runs do
// not matter. The noted value is not refreshed between stages: one error in the normal map also
// keeps the later stages of that run out of the cache. Without a controller only cancelling
// counts.
bool FilterMagicColorWorker::runFailed() const
{
    return isCanceled() || (controller() && controller()->gpuErrors() != m_gpuErrorsAtStart);
}

QImage FilterMagicColorWorker::process(const QImage& input, const QVariantMap& given, int progressFrom,
                                       int progressTo)
{
    const QImage source = prepareSource(input);
    if (source.isNull())
        return QImage();
    m_gpuErrorsAtStart = controller() ? controller()->gpuErrors() : 0;
    QVariantMap parameters = given;
    for (const char* key : {"amountDrk", "amountBrt", "tolerance", "cutoff", "amount"})
        bound(&parameters, key);
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("pre", 22);
    plan.addStep("post", 287);
    plan.update();
    // The key is built from the bounded copy, so a stored cutoff of 150 and one of 100 share an
    // entry.
    const QVariantMap key{{"cutoff", parameters.value(QStringLiteral("cutoff"))},
                          {"smooth", parameters.value(QStringLiteral("smooth"))}};
    const QImage cached = m_cache.image(QStringLiteral("pre"), key, source.size());
    if (cached.isNull()) {
        const auto range = plan.beginStep("pre");
        computeDarkMap(false, source, parameters, from(range), to(range));
        if (m_normalMap.isNull())
            return QImage();
        // A failed map still serves the rest of this run but is not kept. The whole cache goes,
        // because the later stages were derived from a normal map.
        if (runFailed())
            m_cache.clear();
        else
            m_cache.setImage(QStringLiteral("pre"), 0, key, m_normalMap, source.size());
    } else {
        plan.removeStep("pre", true);
        m_normalMap = cached;
    }
    const auto range = plan.beginStep("post");
    return enhance(source, parameters, from(range), to(range));
}

// Up to three kernel runs: the darkest channel, an optional smoothing, then the search for the
// brightest map value. The picture itself is never inverted here; the kernel gets a flag. The map
// and airlight are cleared first, so a failed allocation leaves a null map, which both callers
// test for.
void FilterMagicColorWorker::computeDarkMap(bool inverse, const QImage& image, const QVariantMap& parameters,
                                            int progressFrom, int progressTo)
{
    QImage& target = inverse ? m_inverseMap : m_normalMap;
    int& airlight = m_airlight[inverse ? 1 : 0];
    target = QImage();
    airlight = 0;
    if (inverse)
        ++m_inverseMapRuns;
    else
        ++m_normalMapRuns;
    const int w = image.width(), h = image.height();
    QImage map(image.size(), QImage::Format_Alpha8);
    if (map.isNull())
        return;
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("darkest", 19);
    plan.addStep("gaussian", 60);
    plan.addStep("maxval", 3);
    plan.update();
    const bool smooth = parameters.value(QStringLiteral("smooth")).toBool();
    std::vector<uchar> darkest(size_t(w) * size_t(h));
    std::vector<uchar> mapBytes(smooth ? size_t(w) * size_t(h) : 0);
    // Without smoothing the first buffer already is the map, and the second stays empty.
    uchar* targetBytes = smooth ? mapBytes.data() : darkest.data();
    {
        QVariantMap band = parameters;
        band.insert(QStringLiteral("type"), 1);
        band.insert(QStringLiteral("inverse"), inverse);
        band.insert(QStringLiteral("dst"), pointerVariant(darkest.data()));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DehazeDarkest");
        request.setSourceImage(image);
        const auto range = plan.beginStep("darkest");
        runKernelRows(&request, band, true, from(range), to(range));
    }
    if (smooth) {
        std::vector<uchar> scratch(size_t(w) * size_t(h));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DehazeNogpu");
        request.setSourceImage(image);
        const auto range = plan.beginStep("gaussian");
        runKernelRowsThenColumns(&request,
                                 {{"cutoff", parameters.value(QStringLiteral("cutoff"))},
                                  {"type", 3},
                                  {"src", pointerVariant(darkest.data())},
                                  {"dst", pointerVariant(mapBytes.data())},
                                  {"buf", pointerVariant(scratch.data())}},
                                 true, from(range), to(range));
    }
    // The airlight is taken from the final map, so this run must follow the smoothing: until then
    // the smoothed buffer is all zeros, and an airlight of 0 makes recover() return its input.
    int brightest = 0;
    {
        QVariantMap band = parameters;
        band.insert(QStringLiteral("type"), 6);
        band.insert(QStringLiteral("src"), pointerVariant(targetBytes));
        band.insert(QStringLiteral("airlight"), pointerVariant(&brightest));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("DehazeNogpu");
        request.setSourceImage(image);
        const auto range = plan.beginStep("maxval");
        runKernelRows(&request, band, true, from(range), to(range));
    }
    // The kernels' rows are tightly packed while the image's rows may be padded, so they are
    // copied one by one; packed() does the reverse.
    for (int y = 0; y < h; ++y)
        std::copy_n(targetBytes + size_t(y) * size_t(w), w, map.scanLine(y));
    airlight = brightest;
    target = map;
}

QImage FilterMagicColorWorker::recover(const QImage& input, const QImage& map, int airlight,
                                       const QVariantMap& parameters, int amount, bool inverse, int progressFrom,
                                       int progressTo)
{
    // A map of zeros means no haze: transmission 1, where the formula would divide 0 by 0.
    if (airlight == 0 || map.size() != input.size())
        return input.copy();
    QImage output(input.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return output;
    const std::vector<uchar> dark = packed(map);
    // The pass's own amount is inserted after the copy and so replaces any "amount" the caller's
    // map held.
    QVariantMap band = parameters;
    band.insert(QStringLiteral("type"), 8);
    band.insert(QStringLiteral("dark"), pointerVariant(dark.data()));
    band.insert(QStringLiteral("airlight"), airlight);
    band.insert(QStringLiteral("amount"), amount);
    band.insert(QStringLiteral("inverse"), inverse);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Dehaze");
    request.setImages(input, output);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return output;
}

QImage FilterMagicColorWorker::enhance(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                       int progressTo)
{
    const int d = parameters.value(QStringLiteral("amountDrk")).toInt();
    const int b = parameters.value(QStringLiteral("amountBrt")).toInt();
    if (d < 1 && b < 1)
        return source;
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("dark", 131);
    plan.addStep("brt", 155);
    if (d < 1)
        plan.removeStep("dark", false);
    if (b < 1)
        plan.removeStep("brt", false);
    plan.update();

    QImage output = source;
    if (d < 1) {
        // Without the dark pass the brightening reads the source itself, so a kept dehazed
        // picture, and an inverse map measured on it, no longer fit.
        m_cache.invalidate(QStringLiteral("dark"), 10);
    } else {
        // "cutoff" and "smooth" are not in this key although they shape the normal map used here.
        // The stage therefore counts on being dropped when level 0 changes.
        const QVariantMap key{{"amount", d},
                              {"tolerance", parameters.value(QStringLiteral("tolerance"))},
                              {"skintones", parameters.value(QStringLiteral("skintones"))}};
        const QImage cached = m_cache.image(QStringLiteral("dark"), key, source.size());
        if (cached.isNull()) {
            ++m_dehazeRuns;
            const auto range = plan.beginStep("dark");
            output = recover(source, m_normalMap, m_airlight[0], parameters, d, false, from(range), to(range));
            if (output.isNull())
                return output;
            if (runFailed())
                m_cache.removeFromLevel(10);
            else
                m_cache.setImage(QStringLiteral("dark"), 10, key, output, source.size());
        } else {
            plan.removeStep("dark", true);
            output = cached;
        }
    }
    if (b < 1)
        return output;

    const auto brtRange = plan.beginStep("brt");
    WeightedStepPlan inner(from(brtRange), to(brtRange));
    inner.addStep("pre", 21);
    inner.addStep("dehaze", 133);
    inner.update();
    // The brightening builds on the dehazed picture, or on the source when the dark pass is off.
    const QImage input = output;
    // The inverse map also depends on the dark pass's settings, which this key does not name. Its
    // level, 11, places it above the dehazed picture, so a change there has to drop it too.
    const QVariantMap key{{"cutoff", parameters.value(QStringLiteral("cutoff"))},
                          {"smooth", parameters.value(QStringLiteral("smooth"))}};
    const QImage cached = m_cache.image(QStringLiteral("brt"), key, source.size());
    if (cached.isNull()) {
        const auto range = inner.beginStep("pre");
        computeDarkMap(true, input, parameters, from(range), to(range));
        if (m_inverseMap.isNull())
            return QImage();
        if (runFailed())
            m_cache.removeFromLevel(11);
        else
            m_cache.setImage(QStringLiteral("brt"), 11, key, m_inverseMap, source.size());
    } else {
        inner.removeStep("pre", true);
        m_inverseMap = cached;
    }
    // This last recovery is not cached. Moving "amountBrt" from 40 to 60 with the rest unchanged
    // finds both maps and the dehazed picture in the cache and reruns only this step.
    ++m_brightenRuns;
    const auto range = inner.beginStep("dehaze");
    return recover(input, m_inverseMap, m_airlight[1], parameters, b, true, from(range), to(range));
}
