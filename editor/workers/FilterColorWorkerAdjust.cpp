// The "Color" mode of FilterColorWorker: image stages on the photo, cached between calls, and
// point stages baked into one 3D table through an identity HALD.
#include "editor/workers/FilterColorWorker.h"

#include "editor/workers/FilterHighlightShadowWorker.h"
#include "editor/workers/FilterMagicColorWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/Lut3D.h"
#include "editor/filter/ProgressStepTables.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/workers/FilterHDRWorker.h"
#include "imageworker/ImagePointer.h"

#include <QSize>

#include <algorithm>
#include <cmath>

namespace {

// The order is load-bearing: values index kStages and on[], AutoColor to AutoContrast must stay
// adjacent because levels[] is read as levels[i - AutoColor], and the resets of the helper workers
// compare positions.
enum Stage { MagicColor, Hdr, AutoColor, AutoLevel, AutoContrast, HighShadow, Clarity, StageCount };

// cacheName is also the runCount() key and, for the three automatic corrections, the key inside
// the settings map; step names the same stage in the progress plan.
struct StageRow {
    const char* cacheName;
    const char* step;
    double rate;
};

// In running order; the index is the stage's cache level.
const StageRow kStages[StageCount] = {
        {"magiccolor", "magiccolor", 789}, {"hdr", "ldrtonemap", 584},      {"autocolor", "autocolor", 655},
        {"autolevel", "autolevel", 113},   {"autocontrast", "autocontrast", 33}, {"highshadow", "highshadow", 792},
        {"clarity", "clarity", 730},
};

// Clip percentages of the levels 1..3.
const float kColorClips[3] = {0.1f, 0.5f, 1.0f};
// Shared by AutoLevel and AutoContrast; level 1 clips nothing, so there the ends are the extreme
// samples themselves.
const float kContrastClips[3] = {0.0f, 0.1f, 0.5f};

// Levels outside 1..3 take the nearest entry: level 2 of kColorClips gives 0.5, level 7 gives 1.0,
// and a negative level, which still counts as switched on, gives the first entry.
float clipOf(const float* table, int level)
{
    return table[std::clamp(level - 1, 0, 2)];
}

// k of the exposure and gamma curves: above 1 brightens, below 1 darkens.
double curveFactor(int value)
{
    // Runs from 0.1 at -100 through 1 at 0 to 5.9 at 100. The slopes differ so that k stays
    // positive over that range; gammaTable() divides by it.
    return value > 0 ? 1.0 + 4.9 * value / 100.0 : 1.0 + 0.9 * value / 100.0;
}

// Drops the fraction instead of rounding, so 127.9 becomes 127, and limits the result to 0..255.
// NaN fails the first comparison and gives 0.
inline uchar truncated(double v)
{
    return uchar(v > 0 ? (v < 255 ? int(v) : 255) : 0);
}

// Fills 256 entries with a power curve that keeps 0 and 255 in place and moves the levels between.
// At value 100 the exponent is 1/5.9, so level 64 becomes 201.
void gammaTable(int value, uchar* table)
{
    const double k = curveFactor(value);
    for (int v = 0; v < 256; ++v)
        table[v] = truncated(255.0 * std::pow(v / 255.0, 1.0 / k));
}

// The radius grows with the shorter side and with the strength, whose sign is ignored here. For a
// 4000x3000 base at clarity 50 it is 3000 * 100 / 960 * 0.5 = 156.25; a preview 1000 wide then
// gets 39.06.
double clarityRadius(const QImage& source, const QVariant& baseSize, int clarity)
{
    const int c = std::abs(clarity);
    const QSize base = baseSize.toSize();
    // A missing or empty base size falls back to the source's own size, which also keeps the
    // division by w below away from zero.
    const bool scaled = baseSize.isValid() && base.isValid() && !base.isEmpty();
    const int w = scaled ? base.width() : source.width();
    const int h = scaled ? base.height() : source.height();
    double r0 = std::min(w, h) * 100.0 / 960.0 * c / 100.0;
    // Both limits apply to the full-size radius, before it is scaled to the preview, so preview
    // and full photo are limited alike.
    if (r0 > 300)
        r0 = 300;
    if (!(r0 > 0.1))
        r0 = 0.1;
    // A preview scales the full-size radius down with it.
    return scaled ? source.width() * r0 / w : r0;
}

} // namespace

// Chains the stages: each enabled one takes the previous one's output, from the cache if its
// settings and size match, otherwise computed and stored. After a cancel or a failed stage the
// caller gets the last finished stage's image; with everything off it gets the source itself.
QImage FilterColorWorker::runImageStages(const QImage& source, const QVariantMap& parameters, int from, int to)
{
    const auto value = [&parameters](const char* key) { return parameters.value(QString::fromLatin1(key)); };
    const bool skintones = value("skintones").toBool();
    // Same order as AutoColor, AutoLevel, AutoContrast in the enum.
    const int levels[3] = {value("autoColor").toInt(), value("autoLevel").toInt(), value("autoContrast").toInt()};
    const int highlight = value("highlight").toInt();
    const int shadow = value("shadow").toInt();
    const int clarity = value("clarity").toInt();

    bool on[StageCount];
    on[MagicColor] = value("magiccolor").toBool();
    on[Hdr] = value("hdr").toBool();
    on[AutoColor] = levels[0] != 0;
    on[AutoLevel] = levels[1] != 0;
    on[AutoContrast] = levels[2] != 0;
    on[HighShadow] = highlight != 0 || shadow != 0;
    on[Clarity] = clarity != 0;

    WeightedStepPlan plan(from, to);
    for (const StageRow& row : kStages)
        plan.addStep(row.step, row.rate);
    for (int i = 0; i < StageCount; ++i) {
        if (!on[i])
            plan.removeStep(kStages[i].step, false);
    }
    plan.update();

    // Every stage makes a new image, so sharing the source's pixels is as good as a copy.
    QImage working = source;
    for (int i = 0; i < StageCount; ++i) {
        const StageRow& row = kStages[i];
        const QString name = QString::fromLatin1(row.cacheName);
        bool changed = false;
        // The map serves twice, as the helper's or kernel's parameters and as the cache key. A
        // setting that affects the result but is left out of it would bring back an outdated
        // image.
        if (on[i]) {
            QVariantMap map;
            FilterWorker* auxiliary = nullptr;
            switch (i) {
            case MagicColor:
                map = {{"amountDrk", value("magiccolor/amountDrk").toInt()},
                       {"amountBrt", value("magiccolor/amountBrt").toInt()},
                       {"tolerance", 40},
                       {"skintones", skintones}};
                auxiliary = m_magicColor;
                break;
            case Hdr:
                map = {{"type", 1},
                       {"amount", value("hdr/ldrtonemap").toInt()},
                       {"vibrance", value("hdr/drago").toInt()},
                       {"skintones", skintones},
                       {"radius", 100}};
                auxiliary = m_hdr;
                break;
            case AutoColor:
            case AutoLevel:
            case AutoContrast:
                // Only a cache key here: the correction itself gets its clip value from levels[].
                // Without the level in the map, going from 1 to 3 would find the image made for 1.
                map = {{name, levels[i - AutoColor]}};
                break;
            case HighShadow:
                map = {{"highlightAlpha", highlight}, {"shadowAlpha", shadow}};
                auxiliary = m_highlightShadow;
                break;
            case Clarity:
                // Strength acts through the radius alone; the amount is fixed and carries just the
                // sign, for more or less clarity.
                map = {{"radius", clarityRadius(working, value("baseImageSize"), clarity)},
                       {"sharpen", true},
                       {"threshold", 0},
                       {"amount", clarity > 0 ? 20 : -20}};
                break;
            }
            if (auxiliary)
                auxiliary->setController(controller());
            // The lookup sees name, settings and size but no pixels, so it cannot tell two photos
            // of equal size apart; entries must be dropped when the photo changes.
            const QImage cached = m_cache.image(name, map, working.size());
            if (!cached.isNull()) {
                plan.removeStep(row.step, true);
                working = cached;
                // Nothing new was produced, so the helpers further down keep what they hold.
                continue;
            }
            const auto range = plan.beginStep(row.step);
            const int s = int(range.first), e = int(range.second);
            QImage result;
            switch (i) {
            case MagicColor:
            case Hdr:
            case HighShadow:
                result = auxiliary->process(working, map, s, e);
                break;
            case AutoColor:
                result = autoColor(working, clipOf(kColorClips, levels[0]), s, e);
                break;
            case AutoLevel:
                result = autoLevel(working, clipOf(kContrastClips, levels[1]), s, e);
                break;
            case AutoContrast:
                result = autoContrast(working, clipOf(kContrastClips, levels[2]), s, e);
                break;
            case Clarity: {
                result = QImage(working.size(), QImage::Format_ARGB32_Premultiplied);
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("Blur");
                const QImage input = working;
                req.setImages(input, result);
                runKernelRowsThenColumns(&req, map, false, s, e);
                break;
            }
            }
            // A stage cut short by a cancel is not a result to keep.
            if (isCanceled() || result.isNull())
                return working;
            working = result;
            m_cache.setImage(name, i, map, working, working.size());
            ++m_runCounts[name];
            changed = true;
        } else {
            // Switching off a stage that had a cached result changes the input of the later stages
            // just as a recomputation does.
            changed = m_cache.invalidate(name, i);
        }
        if (!changed)
            continue;
        // Helpers that run later may hold data derived from the old input. After MagicColor that
        // concerns both HDR and highlight/shadow, after Hdr to AutoContrast only the latter; no
        // helper follows HighShadow or Clarity.
        if (i == MagicColor) {
            m_highlightShadow->resetCache(QVariant());
            m_hdr->resetCache(QVariant());
        } else if (i >= Hdr && i <= AutoContrast) {
            m_highlightShadow->resetCache(QVariant());
        }
    }
    return working;
}

// Applies colour filter, negative, white/black, level tables, vibrance and matrix in that order;
// swapping them changes the colours. A step added here must depend on the pixel's own colour
// alone, since runPointStagesByHald() runs this on an identity image in which positions and
// neighbours mean nothing.
QImage FilterColorWorker::runPointStages(const QImage& source, const QVariantMap& parameters, int from, int to)
{
    const auto value = [&parameters](const char* key) { return parameters.value(QString::fromLatin1(key)); };
    const QString filter = value("colorFilter").toString();
    const bool invert = value("negative").toBool();
    const int whiteAmount = value("bw/whiteAmount").toInt();
    const int blackAmount = value("bw/blackAmount").toInt();
    const int vibrance = value("vibrance").toInt();

    WeightedStepPlan plan(from, to);
    plan.append(ProgressSteps::colorAdjustment());
    // pass1, pass2 and pass4 stay in the plan because their ranges are begun on each call, even
    // with no table or matrix to apply.
    if (!invert)
        plan.removeStep("negative", false);
    if (vibrance == 0)
        plan.removeStep("pass3", false);
    if (whiteAmount == 0 && blackAmount == 0)
        plan.removeStep("whiteblack", false);
    plan.update();
    const auto range = [&plan](const char* step) {
        const auto r = plan.beginStep(step);
        return std::pair<int, int>(int(r.first), int(r.second));
    };

    QImage working = source;
    {
        const auto r = range("pass1");
        working = colorFilter(working, filter, r.first, r.second);
    }
    if (invert) {
        const auto r = range("negative");
        working = negative(working, r.first, r.second);
    }
    if (whiteAmount != 0 || blackAmount != 0) {
        const auto r = range("whiteblack");
        runKernelInPlace(QStringLiteral("WhiteBlack"), working,
                         {{"whiteAmount", whiteAmount}, {"blackAmount", blackAmount}}, r.first, r.second);
    }

    // Every per-level table folds into one Lut, so the group costs one pass.
    Lut combined;
    bool tabled = false;
    const auto composeAll = [&combined, &tabled](const uchar* red, const uchar* green, const uchar* blue) {
        combined.compose(Lut(red, green, blue));
        tabled = true;
    };
    const QPair<const char*, int> blends[] = {{"vivid", ColorUtil::VividLight}, {"dodge", ColorUtil::ColorDodge},
                                              {"burn", ColorUtil::ColorBurn},   {"screen", ColorUtil::Screen},
                                              {"multiply", ColorUtil::Multiply}, {"overlay", ColorUtil::Overlay}};
    // A self-blend depends only on a channel's own level, so 256 entries describe it fully.
    // Several active blends stack in the listed order.
    for (const auto& blend : blends) {
        const int strength = value(blend.first).toInt();
        // Negative strengths are ignored, unlike the sliders below, where they reverse the effect.
        if (strength <= 0)
            continue;
        uchar t[256];
        for (int v = 0; v < 256; ++v)
            t[v] = uchar(std::clamp(ColorUtil::blendSelf(v, blend.second, strength), 0, 255));
        composeAll(t, t, t);
    }
    if (const int e = value("exposure").toInt()) {
        // Mixes an exponential curve with the unchanged level by a. For e = 50, a is 0.5 and k
        // 3.45, so level 128 becomes 168; for e = -100, white drops to 24.
        const double a = std::abs(e / 100.0);
        const double k = curveFactor(e);
        uchar t[256];
        for (int v = 0; v < 256; ++v)
            t[v] = truncated(a * 255.0 * (1.0 - std::exp(-k * v / 255.0)) + (1.0 - a) * v);
        composeAll(t, t, t);
    }
    if (const int g = value("gamma").toInt()) {
        uchar t[256];
        gammaTable(g, t);
        composeAll(t, t, t);
    }
    const char* channels[3] = {"red", "green", "blue"};
    for (int c = 0; c < 3; ++c) {
        // Zero can be skipped because curveFactor(0) is 1, which leaves the levels as they are.
        // Channel curves come after the common gamma.
        if (const int g = value(channels[c]).toInt()) {
            uchar t[256];
            gammaTable(g, t);
            composeAll(c == 0 ? t : nullptr, c == 1 ? t : nullptr, c == 2 ? t : nullptr);
        }
    }
    {
        const auto r = range("pass2");
        if (tabled)
            working = runLut(working, combined, r.first, r.second);
    }
    if (vibrance != 0) {
        const auto r = range("pass3");
        working = runKernel(QStringLiteral("Vibrance"), working, {{"amount", vibrance}}, r.first, r.second);
    }

    // Every matrix step folds into one matrix, applied in one pass.
    ColorMatrix matrix;
    bool matrixUsed = false;
    // Matrix products do not commute, so the sequence from brightness to tint is part of the
    // result.
    const auto concat = [&matrix, &matrixUsed](const ColorMatrix& m) {
        matrix.postConcat(m);
        matrixUsed = true;
    };
    if (const int b = value("brightness").toInt()) {
        ColorMatrix m;
        m.setBrightness(float(b) / 100.0f);
        concat(m);
    }
    if (const int c = value("contrast").toInt()) {
        ColorMatrix m;
        m.setContrast(float(c) / 100.0f);
        concat(m);
    }
    if (const int h = value("hue").toInt()) {
        ColorMatrix m;
        m.setHueRotation(float(h));
        concat(m);
    }
    if (const int s = value("saturation").toInt()) {
        ColorMatrix m;
        // Shifts the slider so that 0 means factor 1: -100 gives 0, 50 gives 1.5.
        m.setSaturation(float(s + 100) / 100.0f);
        concat(m);
    }
    // Neutral is 6500, not 0, and a missing key would read as 0; hence the test for presence.
    if (parameters.contains(QStringLiteral("temperature"))) {
        const int kelvin = value("temperature").toInt();
        if (kelvin != 6500) {
            ColorMatrix m;
            m.setTemperature(kelvin);
            concat(m);
        }
    }
    if (const int t = value("tint").toInt()) {
        ColorMatrix m;
        m.setTint(t);
        concat(m);
    }
    const auto r = range("pass4");
    if (matrixUsed)
        return runMatrix(working, matrix, r.first, r.second);
    // Equal pointers mean no stage replaced the pixels and the image still shares the source's
    // buffer; copy() gives the caller separate pixels.
    return working.constBits() == source.constBits() ? source.copy() : working;
}

// Runs the point stages on the small identity image instead of the photo, then maps the photo
// through the resulting table in one pass. If the table cannot be read from the image, the photo
// is returned unchanged.
QImage FilterColorWorker::runPointStagesByHald(const QImage& image, const QVariantMap& parameters, int from, int to)
{
    // Shared and never written: the point stages make new images from their input.
    static const QImage identity = Lut3D::identityHaldImage(1);
    QImage hald = identity;
    QVariantMap map = parameters;
    const QImage original = image;
    map.insert(QStringLiteral("orgImage"), pointerVariant(&original));
    // Baking gets two thirds of the progress range: for 0..90 it ends at 60 and the photo pass
    // covers the rest.
    const int d = from + (to - from) * 2 / 3;
    hald = runPointStages(hald, map, from, d);
    ++m_runCounts[QStringLiteral("hald")];
    if (!m_haldTable.fromHaldImage(hald))
        return image;
    ++m_runCounts[QStringLiteral("lut3d")];
    // The kernel receives the address of the member table, so the table must not be rebuilt while
    // this pass is running.
    return runKernel(QStringLiteral("Lut3D"), image, {{"lut", pointerVariant(&m_haldTable)}}, d, to);
}
