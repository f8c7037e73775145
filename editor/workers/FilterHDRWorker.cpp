/*
 * Runs a chain of stages in which the output of one feeds the next, caching the results that come
 * before the brightness table. The first stage is histogram equalisation or local contrast with
 * optional vibrance, depending on "type"; tone mapping and brightness follow when asked for. The
 * cache keys hold a stage's own parameters and the size but nothing of its input, so whenever a
 * stage is recomputed, whatever was derived from its old output must be dropped as well. A cancel
 * in a cached stage returns a copy of the source, a later one a null image.
 */
#include "editor/workers/FilterHDRWorker.h"

#include "common/pickers/Lut.h"
#include "editor/workers/FilterHistogramEqualizationWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerPreset.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/workers/FilterHDR.h"
#include "editor/workers/FilterTonemapWorker.h"
#include "editor/workers/TonemapCatalogue.h"
#include "imageworker/ImagePointer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Twelve preset levels form three radius groups of four amounts: level 5 is group 1, index 1, so
// radius 30 and amount 80. The marked entries are indexes inside a group, which puts the star on
// levels 2, 5 and 9.
constexpr int kGroupRadius[3] = {100, 30, 10};
constexpr int kLevelAmount[4] = {100, 80, 50, 30};
constexpr int kMarkedLevel[3] = {2, 1, 1};

// Values from macros, projects and batch files are held to the page's ranges: a negative amount
// would make the table exponent NaN, a vibrance above 100 would wrap the blend bytes.
int percent(const QVariantMap& parameters, const char* key)
{
    return std::clamp(parameters.value(QLatin1String(key)).toInt(), 0, 100);
}

} // namespace

// Vibrance and tone mapping use two instances of the same worker because they are reset at
// different moments: a new vibrance result resets only the tone mapping one.
FilterHDRWorker::FilterHDRWorker()
    : m_histogramWorker(new FilterHistogramEqualizationWorker)
    , m_vibranceWorker(new FilterTonemapWorker)
    , m_tonemapWorker(new FilterTonemapWorker)
{
    auto* preset = new FilterWorkerPreset;
    const QString radiusText = QCoreApplication::translate("", "radius");
    for (int level = 0; level < 12; ++level) {
        const int group = level / 4;
        const int index = level % 4;
        if (level == 4 || level == 8)
            preset->addSeparator();
        // Only the first entry of a group names the radius, so level 4 reads "100% (radius=30)"
        // and level 6 just "50%".
        const QString first =
            index == 0 ? QStringLiteral("(%1=%2)").arg(radiusText).arg(kGroupRadius[group]) : QString();
        const QString mark = index == kMarkedLevel[group] ? QStringLiteral("*") : QString();
        // The two texts go in through one arg call, so a percent sequence inside the translated
        // word is not taken for a placeholder.
        preset->addLevel(kLevelAmount[index], QStringLiteral("%1% %2%3").arg(kLevelAmount[index]).arg(first, mark));
    }
    preset->setDefaultLevel(2);
    preset->setCurrentLevel(2);
    setPreset(preset);
}

FilterHDRWorker::~FilterHDRWorker()
{
    delete m_histogramWorker;
    delete m_vibranceWorker;
    delete m_tonemapWorker;
}

int FilterHDRWorker::presetRadius(int level)
{
    // Level 9 gives 9 / 4 = 2 and so radius 10. The clamp keeps a level outside the table on the
    // first or last group.
    return kGroupRadius[std::clamp(level / 4, 0, 2)];
}

ActionProperty FilterHDRWorker::presetProperty()
{
    const int level = preset()->currentLevel();
    // Without a valid level the amount is 0, for which processHdrStage hands back the picture
    // unfiltered.
    const int amount = (level >= 0 && level < 12) ? preset()->currentValue() : 0;
    return ActionProperty(QString(), {{QStringLiteral("amount"), amount},
                                      {QStringLiteral("radius"), presetRadius(level)}});
}

QList<FilterBatchParameter*> FilterHDRWorker::batchParameters()
{
    return {presetBatchParameter(QCoreApplication::translate("", "filter/hdr"))};
}

ActionProperty FilterHDRWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    return presetFromBatchParameters(parameters);
}

void FilterHDRWorker::resetCache(const QVariant&)
{
    // Needed when the picture changes but its size does not: the lookups pass only parameters and
    // size, so a stage of the old picture would match the new one.
    m_histogramWorker->resetCache(QVariant());
    m_tonemapWorker->resetCache(QVariant());
    m_vibranceWorker->resetCache(QVariant());
    m_cache.clear();
}

float FilterHDRWorker::stageRadius(int radius, const QSize& size)
{
    // With a shorter side of 2048, a page radius of 30 becomes 60 pixels, so the look does not
    // depend on resolution.
    return float(double(radius) * double(std::min(size.width(), size.height())) / 1024.0);
}

QImage FilterHDRWorker::processHdrStage(const QImage& source, const QVariantMap& parameters, int from, int to)
{
    const int amount = std::clamp(parameters.value(QStringLiteral("amount")).toInt(), 0, 100);
    // convertToFormat may return an image that shares the source's pixels. The copy gives this
    // call its own, which the filter can overwrite, in rows without padding as processBuffer
    // expects.
    QImage u = source.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
    if (amount == 0 || u.isNull())
        return u;
    ToneMappingSettings settings;
    // The full amount of 100 maps to strength 60. An amount of 50 gives 30, which the table's
    // power curve turns into about 16.4.
    settings.scales[0].strength = float(amount) * 60.0f / 100.0f;
    settings.scales[0].radius = stageRadius(parameters.value(QStringLiteral("radius")).toInt(), u.size());

    // A private filter per call: its tables are this call's scratch and the kernels run on our controller.
    FilterHDR filter;
    filter.setController(controller());
    filter.setSettings(settings);
    const int width = u.width(), height = u.height();
    // Rows of a 4-byte image are packed, so the buffer is the image's own bits.
    filter.processBuffer(u.bits(), width, height, from, to);
    // The tables work on the stored bytes; a translucent pixel must not come out brighter than its
    // alpha, or the premultiplied image is invalid.
    for (int y = 0; y < height; ++y) {
        auto* p = reinterpret_cast<QRgb*>(u.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = qAlpha(p[x]);
            if (a < 255)
                p[x] = qRgba(std::min(qRed(p[x]), a), std::min(qGreen(p[x]), a), std::min(qBlue(p[x]), a), a);
        }
    }
    return u;
}

QImage FilterHDRWorker::process(const QImage& image, const QVariantMap& parameters, int from, int to)
{
    const QImage source = prepareSource(image);
    const int brightness = std::clamp(parameters.value(QStringLiteral("brightness")).toInt(), -100, 100);
    const int vibrance = percent(parameters, "vibrance");
    const int type = parameters.value(QStringLiteral("type")).toInt();
    const bool skintones = parameters.value(QStringLiteral("skintones")).toBool();
    const int amount = percent(parameters, "amount");
    const bool hasTonemap = parameters.contains(QStringLiteral("tonemap"));

    WeightedStepPlan plan(from, to);
    plan.append({{"hist", 188.0}, {"hdr", 44.0}, {"vibrance", 44.0}, {"tonemap", 129.0}, {"brightness", 8.0}});
    // Type 0 takes the histogram path, where vibrance and skintones have no effect; every other
    // value takes the local-contrast path.
    if (type != 0)
        plan.removeStep("hist", false);
    else {
        plan.removeStep("hdr", false);
        plan.removeStep("vibrance", false);
    }
    if (!hasTonemap)
        plan.removeStep("tonemap", false);
    if (brightness == 0)
        plan.removeStep("brightness", false);
    if (vibrance == 0)
        plan.removeStep("vibrance", false);
    plan.update();

    const QSize size = source.size();
    QImage f(size, QImage::Format_ARGB32_Premultiplied);

    if (type != 0) {
        // The key holds just the two values processHdrStage reads, so moving another control
        // leaves the entry usable. The amount is already clamped, so 150 and 100 share an entry.
        const QVariantMap p{{"amount", amount}, {"radius", parameters.value(QStringLiteral("radius"))}};
        const QImage cached = m_cache.image(QStringLiteral("hdr"), p, size);
        if (!cached.isNull()) {
            f = cached;
            plan.removeStep("hdr", true);
        } else {
            const auto range = plan.beginStep("hdr");
            f = processHdrStage(source, p, int(range.first), int(range.second));
            // The filter stops midway on a cancel, so this check must come before the result is
            // cached; otherwise a half-processed image would be served later.
            if (isCanceled())
                return source.copy();
            m_cache.setImage(QStringLiteral("hdr"), 0, p, f, size);
            // The input of both later workers has just changed while their parameters may be the
            // same, so what they hold for the old input must go.
            m_tonemapWorker->resetCache(QVariant());
            m_vibranceWorker->resetCache(QVariant());
        }
        if (vibrance != 0) {
            // Vibrance is a tone mapping run with the "drago" defaults and two values replaced.
            // The complete map is the cache key, so skintones alone also forces a new run.
            QVariantMap p2 = tonemapDefaultParameters(QStringLiteral("drago"));
            p2.insert(QStringLiteral("amount"), vibrance);
            p2.insert(QStringLiteral("skintones"), skintones);
            const QImage cachedVibrance = m_cache.image(QStringLiteral("vibrance"), p2, size);
            if (!cachedVibrance.isNull()) {
                f = cachedVibrance;
                plan.removeStep("vibrance", true);
            } else {
                m_vibranceWorker->setController(controller());
                const auto range = plan.beginStep("vibrance");
                f = m_vibranceWorker->process(f, p2, int(range.first), int(range.second));
                if (isCanceled() || f.isNull())
                    return source.copy();
                m_cache.setImage(QStringLiteral("vibrance"), 1, p2, f, size);
                m_tonemapWorker->resetCache(QVariant());
            }
        } else if (m_cache.invalidate(QStringLiteral("vibrance"), 1)) {
            // With vibrance at 0 the tone mapping reads the local-contrast image directly, so
            // results based on a vibrance image no longer apply.
            m_tonemapWorker->resetCache(QVariant());
        }
    } else {
        m_histogramWorker->setController(controller());
        const auto range = plan.beginStep("hist");
        // The same map is the cache key and the worker's input, so the result cannot depend on a
        // parameter that the key leaves out.
        const QVariantMap q{{"saturation", parameters.value(QStringLiteral("saturation"))},
                            {"amount", amount},
                            {"radius", parameters.value(QStringLiteral("radius"))}};
        const QImage cached = m_cache.image(QStringLiteral("hist"), q, size);
        if (!cached.isNull()) {
            f = cached;
            plan.removeStep("hist", true);
        } else {
            f = m_histogramWorker->process(source, q, int(range.first), int(range.second));
            if (isCanceled() || f.isNull())
                return source.copy();
            m_cache.setImage(QStringLiteral("hist"), 0, q, f, size);
            m_tonemapWorker->resetCache(QVariant());
            m_vibranceWorker->resetCache(QVariant());
        }
    }

    if (hasTonemap) {
        m_tonemapWorker->setController(controller());
        const QVariantMap t = parameters.value(QStringLiteral("tonemap")).toMap();
        // The key is the nested map alone. The lookup is therefore right only if a change in an
        // earlier stage has already dropped this entry.
        const QImage cached = m_cache.image(QStringLiteral("tonemap"), t, size);
        if (!cached.isNull()) {
            f = cached;
            plan.removeStep("tonemap", true);
        } else {
            const auto range = plan.beginStep("tonemap");
            f = m_tonemapWorker->process(f, t, int(range.first), int(range.second));
            if (isCanceled() || f.isNull())
                return source.copy();
            m_cache.setImage(QStringLiteral("tonemap"), 2, t, f, size);
        }
    }

    // From here on a cancel gives a null image and no longer a copy of the source, so the caller
    // has to cope with both.
    if (isCanceled())
        return QImage();

    if (brightness != 0) {
        // The sign picks the mode and the absolute value the strength: Screen with itself lightens
        // a level, Multiply with itself darkens it.
        const int mode = brightness > 0 ? ColorUtil::Screen : ColorUtil::Multiply;
        uchar table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = uchar(std::clamp(ColorUtil::blendSelf(i, mode, std::abs(brightness)), 0, 255));
        // One table serves the three colour channels, so neutral greys stay neutral. The kernel
        // gets only the address of this local object, which must outlive the run.
        Lut lut(table, table, table);
        // Into a new image: a cached stage image is only read, and needs no copy first.
        const QImage staged = f.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage out(staged.size(), QImage::Format_ARGB32_Premultiplied);
        const auto range = plan.beginStep("brightness");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Lut");
        request.setImages(staged, out);
        runKernelRows(&request, {{QStringLiteral("lutRgb"), pointerVariant(&lut)}}, true, int(range.first),
                      int(range.second));
        if (isCanceled())
            return QImage();
        f = out;
    }
    return f;
}
