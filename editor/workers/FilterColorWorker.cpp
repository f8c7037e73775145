/*
 * Applies colour filters and adjustments, one per "mode", and describes them to the user interface
 * as presets and batch parameters. process prepares the source and dispatches; most modes then
 * build a ColorMatrix or a Lut and run it through the small kernel helpers, into a new image or in
 * place on one this worker has just made. Mode "Color" is the combined adjustment and runs image
 * stages, point stages or both. The type number given to setColorType selects the preset levels,
 * and presetProperty turns the chosen level back into parameters for process, so their two
 * switches must agree.
 */
#include "editor/workers/FilterColorWorker.h"

#include "common/pickers/Curve.h"
#include "common/shell/Resources.h"
#include "editor/workers/FilterHighlightShadowWorker.h"
#include "editor/workers/FilterMagicColorWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerPreset.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/workers/FilterHDRWorker.h"
#include "imageworker/ImageAllocation.h"
#include "imageworker/ImagePointer.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace {

// Preset values shared with the "Color" mode's clip tables.
const int kContrastLevels[3] = {0, 10, 50};
const int kColorLevels[3] = {10, 50, 100};

// Large results go on huge pages: first touch of a 24 MP output is 48 faults instead of 23 000.
QImage blankLike(const QImage& image)
{
    // The allocation can fail; runKernel, sharpen and contrastMasking test for a null image before
    // they use it.
    return newWorkImage(image.size(), QImage::Format_ARGB32_Premultiplied);
}

ColorMatrix grayscaleMatrix()
{
    ColorMatrix m;
    m.setGrayscale();
    return m;
}

} // namespace

FilterColorWorker::FilterColorWorker()
    : m_highlightShadow(new FilterHighlightShadowWorker)
    , m_magicColor(new FilterMagicColorWorker)
    , m_hdr(new FilterHDRWorker)
{
}

// The three helper workers are created in the constructor and held as plain pointers, so they are
// released here.
FilterColorWorker::~FilterColorWorker()
{
    delete m_highlightShadow;
    delete m_magicColor;
    delete m_hdr;
}

// Chooses which single filter this instance offers and replaces its preset. Types 1 to 8 have
// levels; any other type, such as the 0 used for "Color", removes the preset, and presetProperty
// then returns an empty property.
void FilterColorWorker::setColorType(int type)
{
    m_colorType = type;
    if (type < 1 || type > 8) {
        setPreset(nullptr);
        return;
    }
    auto* preset = new FilterWorkerPreset;
    int defaultLevel = 1;
    switch (type) {
    case 1:
    case 2:
        for (int i = 0; i < 3; ++i)
            preset->addLevel(kContrastLevels[i], QStringList{"option/low", "option/mid", "option/high"}.at(i));
        break;
    case 3:
        for (int i = 1; i <= 10; ++i)
            preset->addLevel(-2000 * i / 255, QStringLiteral("%1").arg(-i));
        defaultLevel = 0;
        break;
    case 4:
    case 5:
    case 6:
        for (int i = 0; i < 3; ++i)
            preset->addLevel(20 * (i + 1), QStringList{"option/low", "option/mid", "option/high"}.at(i));
        break;
    case 7:
        for (int v = 10; v <= 100; v += 10)
            preset->addLevel(v, QStringLiteral("%1").arg(v), QStringLiteral("%1%").arg(v));
        // An index, not a value: entry 5 is 60 percent.
        defaultLevel = 5;
        break;
    case 8:
        for (int i = 0; i < 3; ++i)
            preset->addLevel(kColorLevels[i], QStringList{"option/low", "option/mid", "option/high"}.at(i));
        break;
    }
    preset->setDefaultLevel(defaultLevel);
    setPreset(preset);
}

// Translates the current preset value into the parameters of the matching mode. Types 1, 2 and 8
// store percentages that the modes expect as fractions, so the contrast levels 0, 10 and 50 become
// thresholds 0, 0.1 and 0.5.
ActionProperty FilterColorWorker::presetProperty()
{
    ActionProperty property;
    if (!preset())
        return property;
    const int value = preset()->currentValue();
    QVariantMap p;
    switch (m_colorType) {
    case 1:
        p = {{"mode", "AutoContrast"}, {"threshold", value / 100.0}};
        break;
    case 2:
        p = {{"mode", "AutoLevel"}, {"threshold", value / 100.0}};
        break;
    case 3:
        p = {{"mode", "Saturation"}, {"saturation", value}};
        break;
    case 4:
    case 5:
    case 6:
        p = {{"mode", "Blend"},
             {"blendMode", ColorUtil::blendModeName(m_colorType - 3)},
             {"grayMask", false},
             {"alpha", value}};
        break;
    case 7: {
        const QSize size = imageSize();
        // The radius follows the shorter side, so the effect looks alike at different sizes. A
        // shorter side of 3000 at 60 percent gives 3000 * 100 / 960 * 0.6 = 187.5, while 4800 at
        // 100 percent gives 500 and is held to 300.
        double r = std::min(size.width(), size.height()) * 100.0 / 960.0 * value / 100.0;
        if (r > 300)
            r = 300;
        // Catches an empty image size, whose radius would be 0 or negative. The negated test would
        // catch NaN too.
        if (!(r > 0.1))
            r = 0.1;
        p = {{"mode", "Clarity"}, {"radius", r}, {"threshold", 0}, {"amount", 20}};
        break;
    }
    case 8:
        p = {{"mode", "AutoColor"}, {"threshold", value / 100.0}};
        break;
    default:
        return property;
    }
    property.insert(p);
    return property;
}

// The helpers keep caches of their own, so they are reset together with m_cache; stale data in one
// of them would otherwise survive a change of picture. The argument is ignored.
void FilterColorWorker::resetCache(const QVariant&)
{
    m_magicColor->resetCache(QVariant());
    m_highlightShadow->resetCache(QVariant());
    m_hdr->resetCache(QVariant());
    m_cache.clear();
}

// Lists the controls for the combined "Color" mode. The entries are allocated here and no pointer
// to them is kept, so their lifetime is up to the caller. Their names must match the keys that the
// "Color" stages read.
QList<FilterBatchParameter*> FilterColorWorker::batchParameters()
{
    using Combo = FilterBatchComboParameter;
    using Slider = FilterBatchSliderParameter;
    using Check = FilterBatchCheckParameter;
    // The three automatic filters store an index, 0 for off and 1 to 3 for the strength, not a
    // threshold.
    const QList<Combo::Item> levels{{QString(), 0},
                                    {QObject::tr("option/low"), 1},
                                    {QObject::tr("option/mid"), 2},
                                    {QObject::tr("option/high"), 3}};
    auto slider = [](const char* name, const QString& title, int minimum, int middle, int maximum, int value,
                     const char* style = nullptr, const QString& suffix = QString()) {
        auto* s = new Slider(QString::fromLatin1(name), title, minimum, middle, maximum, value);
        if (style)
            s->setStyle(QString::fromLatin1(style));
        if (!suffix.isEmpty())
            s->setSuffix(suffix);
        return s;
    };
    QList<FilterBatchParameter*> list;
    list << new Combo("colorFilter", QObject::tr("color/color"),
                      {{QObject::tr("color/original"), QString()},
                       {QObject::tr("filter/grayscale"), "GrayScale"},
                       {QObject::tr("filter/sepia"), "Sepia"},
                       {QObject::tr("filter/bandicoot"), "Bandicoot"},
                       {QObject::tr("filter/bw").replace("&&", "&"), "BlackAndWhite"}});
    list << new Combo("autoColor", QObject::tr("filter/autocolor.short"), levels);
    list << new Combo("autoLevel", QObject::tr("filter/autolevel.short"), levels);
    list << new Combo("autoContrast", QObject::tr("filter/autocontrast.short"), levels);
    list << new Check("negative", QObject::tr("filter/negative"), false, -1);
    list << slider("screen", QObject::tr("filter/brighten"), 0, -1, 100, 0);
    list << slider("multiply", QObject::tr("filter/darken"), 0, -1, 100, 0);
    list << slider("overlay", QObject::tr("filter/deepen"), 0, -1, 100, 0);
    list << slider("vibrance", QObject::tr("filter/vibrance"), 0, -1, 100, 0);
    list << slider("clarity", QObject::tr("filter/clarity"), 0, -1, 100, 0);
    list << new FilterBatchSeparatorParameter;
    list << new Check("hdr", QObject::tr("filter/hdr"), false, 0);
    list << new Check("magiccolor", QObject::tr("filter/magiccolor"), false, 1);
    list << new Check("skintones", QObject::tr("filteroption/protectskintones"), true, 0);
    list << slider("hdr/ldrtonemap", QObject::tr("filter/hdr"), 0, 50, 100, 50);
    list << slider("hdr/drago", QObject::tr("filter/hdr") + " (" + QObject::tr("filter/vibrance") + ")", 0, 50, 100, 50);
    list << slider("magiccolor/amountDrk", QObject::tr("filter/magiccolor"), 0, 50, 100, 50);
    list << slider("magiccolor/amountBrt", QObject::tr("filter/magiccolor") + " (" + QObject::tr("filter/brighten") + ")",
                   0, 50, 100, 50);
    list << slider("shadow", QObject::tr("highlights/lightenshadows"), 0, 50, 100, 0);
    list << slider("highlight", QObject::tr("highlights/darkenhighlights"), 0, 50, 100, 0);
    list << new FilterBatchSeparatorParameter;
    list << slider("contrast", QObject::tr("color/contrast"), -100, 0, 100, 0);
    list << slider("saturation", QObject::tr("color/saturation"), -100, 0, 100, 0);
    // The neutral point is 6500 and not 0, so the default value equals the middle here as it does
    // for the sliders around 0.
    list << slider("temperature", QObject::tr("color/temperature"), 3000, 6500, 15000, 6500, "temperature");
    list << slider("tint", QObject::tr("color/tint"), -100, 0, 100, 0, "tint");
    list << new FilterBatchSeparatorParameter;
    list << slider("exposure", QObject::tr("color/exposure"), -100, 0, 100, 0);
    list << slider("gamma", QObject::tr("color/gammabright"), -100, 0, 100, 0);
    list << slider("brightness", QObject::tr("color/bright"), -100, 0, 100, 0);
    list << slider("bw/blackAmount", QObject::tr("highlights/blacks"), -100, 0, 100, 0);
    list << slider("bw/whiteAmount", QObject::tr("highlights/whites"), -100, 0, 100, 0);
    list << slider("hue", QObject::tr("color/hue"), -180, 0, 180, 0);
    list << slider("red", QObject::tr("color/cyan"), -100, 0, 100, 0, "cyan-red", QObject::tr("color/red"));
    list << slider("green", QObject::tr("color/magenta"), -100, 0, 100, 0, "magenta-green", QObject::tr("color/green"));
    list << slider("blue", QObject::tr("color/yellow"), -100, 0, 100, 0, "yellow-blue", QObject::tr("color/blue"));
    list << slider("dodge", QObject::tr("brush/dodge"), 0, -1, 100, 0);
    list << slider("burn", QObject::tr("brush/burn"), 0, -1, 100, 0);
    list << slider("vivid", QObject::tr("brush/vivid"), 0, -1, 100, 0);
    return list;
}

// Lets each control save itself into one map; null entries are skipped. The mode is inserted last,
// so process takes the combined branch whatever the controls have saved.
ActionProperty FilterColorWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    QVariantMap values;
    for (const FilterBatchParameter* p : parameters) {
        if (p)
            p->save(values);
    }
    ActionProperty property;
    property.insert(values);
    property.insert({{"mode", "Color"}});
    return property;
}

void FilterColorWorker::insertBasicWorkers(FilterWorkerSet* set)
{
    if (!set)
        return;
    // The numbers are the types of setColorType. "Color" has 0 and therefore no preset, and
    // "Decolor" is the saturation type 3, whose levels are all negative.
    const QPair<const char*, int> workers[] = {{"Color", 0},    {"Clarity", 7}, {"AutoContrast", 1}, {"AutoLevel", 2},
                                               {"Brighten", 4}, {"Darken", 5},  {"Deepen", 6},       {"Decolor", 3}};
    for (const auto& entry : workers) {
        auto* worker = new FilterColorWorker;
        worker->setColorType(entry.second);
        set->insert(QString::fromLatin1(entry.first), worker);
    }
}

// Runs the one mode named in the parameters within the progress range. An unknown or missing mode
// returns a null image, not the source, so callers have to test the result.
QImage FilterColorWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    // The kernels read packed premultiplied 32-bit pixels; the controller hands those already.
    const QImage image = prepareSource(input);
    const QString mode = parameters.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("Color")) {
        // "hald" asks for the point stages alone and "real" for the image stages alone. Any other
        // value falls through to the full run below.
        if (parameters.contains(QStringLiteral("lut3dmode"))) {
            const QString lut3dMode = parameters.value(QStringLiteral("lut3dmode")).toString();
            if (lut3dMode == QLatin1String("hald"))
                return runPointStages(image, parameters, from, to);
            if (lut3dMode == QLatin1String("real"))
                return runImageStages(image, parameters, from, to);
        }
        WeightedStepPlan plan(from, to);
        plan.build({{"real", 26.0}, {"hald", 10.0}});
        const auto real = plan.beginStep("real");
        // The image stages come first and the point stages work on their output; the plan gives
        // each its part of the progress range.
        const QImage staged = runImageStages(image, parameters, int(real.first), int(real.second));
        // After a cancel the point stages are skipped and the half-finished picture is handed
        // back.
        if (isCanceled())
            return staged;
        const auto hald = plan.beginStep("hald");
        return runPointStagesByHald(staged, parameters, int(hald.first), int(hald.second));
    }
    if (mode == QLatin1String("Sepia"))
        return sepia(image, from, to);
    if (mode == QLatin1String("Bandicoot"))
        return bandicoot(image, from, to);
    if (mode == QLatin1String("GrayScale"))
        return grayScale(image, from, to);
    if (mode == QLatin1String("Negative"))
        return negative(image, from, to);
    if (mode == QLatin1String("BlackAndWhite"))
        return blackAndWhite(image, parameters.value(QStringLiteral("contrast")).toInt(), from, to);
    if (mode == QLatin1String("Saturation"))
        return saturation(image, parameters.value(QStringLiteral("saturation")).toInt(), from, to);
    if (mode == QLatin1String("Blend"))
        return selfBlend(image, parameters, from, to);
    if (mode == QLatin1String("Clarity"))
        return sharpen(image, parameters, from, to);
    if (mode == QLatin1String("AutoContrast"))
        return autoContrast(image, parameters.value(QStringLiteral("threshold")).toFloat(), from, to);
    if (mode == QLatin1String("AutoLevel"))
        return autoLevel(image, parameters.value(QStringLiteral("threshold")).toFloat(), from, to);
    if (mode == QLatin1String("AutoColor"))
        return autoColor(image, parameters.value(QStringLiteral("threshold")).toFloat(), from, to);
    if (mode == QLatin1String("ContrastMasking"))
        return contrastMasking(image, parameters, from, to);
    if (mode == QLatin1String("Curve"))
        return curveFile(image, parameters.value(QStringLiteral("curveFile")).toString(), from, to);
    return QImage();
}

// The common path for filters that leave their source untouched: allocates the target, runs the
// named kernel over the rows and returns it. A failed allocation comes back as a null image.
QImage FilterColorWorker::runKernel(const QString& name, const QImage& source, const QVariantMap& parameters,
                                    int from, int to)
{
    QImage result = blankLike(source);
    if (result.isNull())
        return result;
    FilterThreadWorkerReq req;
    req.name = name;
    req.setImages(source, result);
    runKernelRows(&req, parameters, false, from, to);
    return result;
}

// Saves a second image when the picture is already the worker's own. It suits only kernels such as
// "Lut" that compute a pixel from that pixel alone; one that reads neighbours would meet values
// already overwritten.
void FilterColorWorker::runKernelInPlace(const QString& name, QImage& image, const QVariantMap& parameters, int from,
                                         int to)
{
    // Detached first, so that the pixels read are the ones written.
    image.detach();
    FilterThreadWorkerReq req;
    req.name = name;
    req.setImages(image, image);
    runKernelRows(&req, parameters, false, from, to);
}

QImage FilterColorWorker::runMatrix(const QImage& source, const ColorMatrix& matrix, int from, int to)
{
    // Makes sure the type has its meta type id before a matrix travels inside a QVariant.
    qMetaTypeId<ColorMatrix>();
    return runKernel(QStringLiteral("ColorMatrix"), source, {{"matrix", QVariant::fromValue(matrix)}}, from, to);
}

QImage FilterColorWorker::runLut(const QImage& source, const Lut& lut, int from, int to)
{
    // The kernel gets the address of the table, not a copy, so lut must stay alive and unchanged
    // until the call returns.
    return runKernel(QStringLiteral("Lut"), source, {{"lutRgb", pointerVariant(&lut)}}, from, to);
}

void FilterColorWorker::runLutInPlace(QImage& image, const Lut& lut, int from, int to)
{
    runKernelInPlace(QStringLiteral("Lut"), image, {{"lutRgb", pointerVariant(&lut)}}, from, to);
}

// Removes the colour first, then tints the grey through a table. Without the first pass the
// original hues would show through the tint.
QImage FilterColorWorker::sepia(const QImage& source, int from, int to)
{
    const int mid = (from + to) / 2;
    QImage result = runMatrix(source, grayscaleMatrix(), from, mid);
    Lut lut;
    // Black stays 0 and white 255, so the tint comes from the last three arguments, which differ
    // between the channels.
    lut.setLevels(qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), 0.8, 1.0, 1.2);
    Lut brightness;
    brightness.setBrightnessContrast(5, 10);
    // Folds the brightness table into the first one, which saves a third pass over the picture.
    lut.compose(brightness);
    runLutInPlace(result, lut, mid, to);
    return result;
}

QImage FilterColorWorker::bandicoot(const QImage& source, int from, int to)
{
    const int mid = (from + to) / 2;
    // The curve expects a grey picture, so colour is taken out first, as in sepia.
    QImage result = runMatrix(source, grayscaleMatrix(), from, mid);
    Curve curve;
    curve.loadFile(toResourceUrl(QStringLiteral(":/res/curves/basic/bandicoot.acv")));
    const Lut lut = curve.toLut(1.0);
    runLutInPlace(result, lut, mid, to);
    return result;
}

// Grey through the matrix, then the same brightness and contrast table as in sepia but without the
// tint. The table pass can run in place because result was created by runMatrix.
QImage FilterColorWorker::grayScale(const QImage& source, int from, int to)
{
    const int mid = (from + to) / 2;
    QImage result = runMatrix(source, grayscaleMatrix(), from, mid);
    Lut lut;
    lut.setBrightnessContrast(5, 10);
    runLutInPlace(result, lut, mid, to);
    return result;
}

QImage FilterColorWorker::negative(const QImage& source, int from, int to)
{
    Lut lut;
    lut.setInvert();
    return runLut(source, lut, from, to);
}

QImage FilterColorWorker::blackAndWhite(const QImage& source, int contrast, int from, int to)
{
    ColorMatrix m = grayscaleMatrix();
    ColorMatrix c;
    c.setContrast(float(contrast) / 100.0f);
    // Joining the two matrices gives one pass, and the grey values are not rounded to bytes before
    // the contrast is applied.
    m.postConcat(c);
    return runMatrix(source, m, from, to);
}

QImage FilterColorWorker::saturation(const QImage& source, int amount, int from, int to)
{
    ColorMatrix m;
    // Maps an amount of -100 to 0 (grey), 0 to 1 (unchanged) and 100 to 2.
    m.setSaturation(float(amount + 100) / 100.0f);
    return runMatrix(source, m, from, to);
}

QImage FilterColorWorker::selfBlend(const QImage& source, const QVariantMap& parameters, int from, int to)
{
    // The null pattern stands for no second picture, so the source is blended with itself.
    const QVariantMap p{{"pattern", QVariant::fromValue(nullptr)},
                        {"blendMode", parameters.value(QStringLiteral("blendMode"))},
                        {"alpha", parameters.value(QStringLiteral("alpha"))}};
    return runKernel(QStringLiteral("Blend"), source, p, from, to);
}

// Uses the "Blur" kernel with its sharpen switch on. The work goes over the rows and then the
// columns, which is why it does not use runKernel, whose single pass covers rows only.
QImage FilterColorWorker::sharpen(const QImage& source, const QVariantMap& parameters, int from, int to)
{
    QImage result = blankLike(source);
    if (result.isNull())
        return result;
    const QVariantMap p{{"radius", parameters.value(QStringLiteral("radius"))},
                        {"threshold", parameters.value(QStringLiteral("threshold"))},
                        {"amount", parameters.value(QStringLiteral("amount"))},
                        {"sharpen", true}};
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Blur");
    req.setImages(source, result);
    runKernelRowsThenColumns(&req, p, false, from, to);
    return result;
}

// Evens out contrast by blending the photo with a blurred, inverted grey copy of itself. Opacity
// may exceed 100 and is then spread over several blend passes; a negative one counts as 0.
QImage FilterColorWorker::contrastMasking(const QImage& source, const QVariantMap& parameters, int from, int to)
{
    const double radius = parameters.value(QStringLiteral("radius")).toDouble();
    const int opacity = std::max(0, parameters.value(QStringLiteral("opacity")).toInt());
    const bool darkSideOnly = parameters.value(QStringLiteral("darkSideOnly")).toBool();
    // Two fixed steps, one for the optional table and one for each started 100 of opacity. Opacity
    // 250 with darkSideOnly gives 2 + 1 + 3 = 6 steps of 16 percent, ending in blends of alpha
    // 100, 100 and 50.
    const int n = 2 + (darkSideOnly ? 1 : 0) + (opacity + 99) / 100;
    const int step = 100 / n;
    // The steps are laid out on 0..100 and mapped into the caller's range, so this mode's
    // progress stays inside [from, to] like every other mode's.
    const auto at = [from, to](int percent) { return from + (to - from) * percent / 100; };

    ColorMatrix mask = grayscaleMatrix();
    ColorMatrix invert;
    invert.setInvert();
    mask.postConcat(invert);
    QImage result = runMatrix(source, mask, at(0), at(step));

    QImage blurred = blankLike(source);
    if (result.isNull() || blurred.isNull())
        return QImage();
    QImage temp;
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Blur");
        req.setImages(result, blurred);
        runKernelRowsThenColumns(&req, {{"radius", radius}, {"tempImage", pointerVariant(&temp)}}, false, at(step),
                                 at(2 * step));
    }
    int p = 2 * step;
    if (darkSideOnly) {
        uchar table[256];
        // The mask is inverted, so values below 128 belong to the lighter parts of the photo.
        // Raising them to 128 makes the mask flat there and leaves it varying only where the photo
        // is dark.
        for (int i = 0; i < 256; ++i)
            table[i] = uchar(i < 128 ? 128 : i);
        const Lut lut(table, table, table);
        runLutInPlace(blurred, lut, at(p), at(p + step));
        p += step;
    }
    // No blend would run, and result still holds the inverted mask, so the photo itself is
    // returned.
    if (opacity == 0)
        return source.copy();
    int remaining = opacity;
    bool first = true;
    while (remaining > 0) {
        const int alpha = remaining < 100 ? remaining : 100;
        remaining -= alpha;
        // The last blend ends at 100 whatever the step size: six steps of 16 would stop at 96.
        const int end = remaining > 0 ? p + step : 100;
        const QVariantMap map{{"pattern", pointerVariant(&blurred)}, {"blendMode", ColorUtil::blendModeName(3)}, {"alpha", alpha}};
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Blend");
        // The first blend reads the photo and overwrites the mask in result, which is no longer
        // needed because blurred holds its own copy. Later blends build on result in place.
        if (first) {
            req.setImages(source, result);
        } else {
            result.detach();
            req.setImages(result, result);
        }
        runKernelRows(&req, map, false, at(p), at(end));
        first = false;
        p += step;
    }
    return result;
}

QImage FilterColorWorker::curveFile(const QImage& source, const QString& path, int from, int to)
{
    // The path comes from actions and macros: Curve::loadFile reads only a small regular file.
    Curve curve;
    curve.loadFile(path);
    // The curve is flattened into a table once, so the cost per pixel does not depend on its
    // shape.
    const Lut lut = curve.toLut(1.0);
    return runLut(source, lut, from, to);
}

// Applies the filter chosen in the "colorFilter" list by calling the same functions as the single
// modes. The names must match the values in batchParameters.
QImage FilterColorWorker::colorFilter(const QImage& source, const QString& filter, int from, int to)
{
    if (filter == QLatin1String("Sepia"))
        return sepia(source, from, to);
    if (filter == QLatin1String("Bandicoot"))
        return bandicoot(source, from, to);
    if (filter == QLatin1String("GrayScale"))
        return grayScale(source, from, to);
    // The list offers no contrast of its own, so 80 is fixed here and becomes 0.8 in the matrix.
    if (filter == QLatin1String("BlackAndWhite"))
        return blackAndWhite(source, 80, from, to);
    // A name that matches none of the filters leaves the picture as it is, without running a
    // kernel.
    return source;
}
