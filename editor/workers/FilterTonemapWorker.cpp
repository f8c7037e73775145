/*
 * Turns a picture and its stored parameters into a tone-mapped picture by one of two routes,
 * chosen by operator type. Direct operators read the photo and write the result image themselves;
 * the others recolour an identity table, which the Lut3D kernel then applies to the photo. Some
 * table operators first need figures measured on the photo, because the table says nothing about
 * it. The full-strength result is cached, and the blend with the source runs last, outside the
 * cached part. Null pictures, unknown types, exhausted memory and a cancel noticed before the
 * blend give back a copy of the source.
 */
#include "editor/workers/FilterTonemapWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/Lut3D.h"
#include "editor/filter/ProgressStepTables.h"
#include "editor/filter/StoredValue.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/workers/FilterTonemappingEngine.h"

#include <QSet>

#include <cmath>
#include <memory>
#include <new>

namespace {

// Gatekeeper for process(): both operator chains there end in a plain else. A type added here
// without a branch of its own would run as mai, or as laplacian if isDirect() lists it too.
const QSet<QString>& knownTypes()
{
    static const QSet<QString> types{"reinhard05", "reinhard02", "fattal02", "durand", "drago", "ashikhmin",
                                     "mantiuk06", "ferradans11", "pattanaik00", "mai", "laplacian"};
    return types;
}

// Types listed here are given the photo and get no Lut3D, so their engine method has to write the
// whole destination. The rest work on the identity table and need the lut3d step.
bool isDirect(const QString& type)
{
    return type == "durand" || type == "fattal02" || type == "ferradans11" || type == "mantiuk06" ||
           type == "laplacian";
}

// These types get a measuring pass over the photo before the operator sees the table. The names
// must not overlap with isDirect(), whose branch runs no such pass.
bool hasStatistics(const QString& type)
{
    return type == "reinhard05" || type == "reinhard02" || type == "drago";
}

// A missing or unconvertible key reads as 0 (false in boolValue), so an operator receives 0 for a
// parameter the stored action lacks.
float floatValue(const QVariantMap& parameters, const char* key)
{
    return parameters.value(QLatin1String(key)).toFloat();
}

int intValue(const QVariantMap& parameters, const char* key)
{
    return parameters.value(QLatin1String(key)).toInt();
}

bool boolValue(const QVariantMap& parameters, const char* key)
{
    return parameters.value(QLatin1String(key)).toBool();
}

// A picture already in this format comes back sharing its pixels with the argument, so process()
// calls copy() where it hands the source back.
QImage premultiplied(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

FilterTonemapWorker::FilterTonemapWorker() = default;

FilterTonemapWorker::~FilterTonemapWorker() = default;

// The hint is ignored and everything is dropped. The lookup in process() is given parameters and
// size but no pixels, so this has to run before another picture of the same size is processed.
void FilterTonemapWorker::resetCache(const QVariant&)
{
    m_cache.clear();
}

QImage FilterTonemapWorker::process(const QImage& image, const QVariantMap& parameters, int from, int to)
{
    const QImage source = premultiplied(image);
    const QString type = parameters.value("type").toString();
    // No operator: the picture stays as it is, and nothing is cached for it.
    if (source.isNull() || !knownTypes().contains(type))
        return source.copy();
    // NaN and infinity become 0 here; the Durand and Ashikhmin operators then raise that to their
    // lowest gamma, 0.1.
    float gamma = floatValue(parameters, "gamma");
    if (!std::isfinite(gamma))
        gamma = 0;
    const bool skintones = boolValue(parameters, "skintones");
    const bool bluetones = boolValue(parameters, "bluetones");
    // An action without "amount" means full strength. One that is present is clamped, so 250
    // becomes 100 and -5 becomes 0.
    const int amount = parameters.contains("amount") ? std::clamp(intValue(parameters, "amount"), 0, 100) : 100;

    // Allocated but not filled: its pixels are undefined until an operator, the Lut3D kernel or
    // the cached picture supplies them. QImage reports failed allocation as a null image, not as
    // an exception.
    QImage destination(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (destination.isNull())
        return source.copy();
    // The key leaves out "amount" because the cached picture is stored before blending. Going from
    // 100 to 40 finds the same entry, while a change of gamma misses it.
    QVariantMap cacheParameters = parameters;
    cacheParameters.remove("amount");
    const QImage cached = m_cache.image("tonemap", cacheParameters, source.size());

    // Steps that will not run are taken out before update(). With nothing cached, drago at amount
    // 50 keeps tonemap, prepare, lut3d and amount, while durand at amount 100 keeps only tonemap.
    WeightedStepPlan plan(from, to);
    plan.append(ProgressSteps::tonemapWorker());
    if (amount == 100)
        plan.removeStep("amount", false);
    if (isDirect(type))
        plan.removeStep("lut3d", false);
    if (!cached.isNull()) {
        plan.removeStep("tonemap", false);
        plan.removeStep("lut3d", false);
    }
    // A cached picture needs no statistics pass either, so the whole range goes to the blend.
    if (!hasStatistics(type) || !cached.isNull())
        plan.removeStep("prepare", false);
    plan.update();

    if (cached.isNull()) {
        try {
            FilterTonemappingEngine engine(this);
            const auto tonemapRange = plan.beginStep("tonemap");
            // Full strength whatever the user chose: the blend below applies "amount", and the
            // cached picture has to serve every later amount.
            engine.setAmount(100);
            engine.setSkintones(skintones);
            engine.setBluetones(bluetones);
            engine.setProgressRange(int(tonemapRange.first), int(tonemapRange.second));
            // Stays null on the direct route, which is how the code below knows that there is no
            // table to apply.
            std::unique_ptr<Lut3D> lut;
            if (isDirect(type)) {
                if (type == "fattal02")
                    engine.fattal(source, destination, gamma, floatValue(parameters, "alpha"),
                                  floatValue(parameters, "beta"), floatValue(parameters, "saturation"),
                                  floatValue(parameters, "noise"), intValue(parameters, "detail"));
                else if (type == "durand")
                    engine.durand(source, destination, gamma, floatValue(parameters, "sigmas"),
                                  floatValue(parameters, "sigmar"), floatValue(parameters, "contrast"));
                else if (type == "mantiuk06")
                    engine.mantiuk(source, destination, gamma, floatValue(parameters, "scale"),
                                   floatValue(parameters, "saturation"), floatValue(parameters, "detail"),
                                   boolValue(parameters, "conteq"));
                else if (type == "ferradans11")
                    engine.ferradans(source, destination, gamma, floatValue(parameters, "rho"),
                                     floatValue(parameters, "alpha"));
                else
                    engine.localLaplacian(source.copy(), destination, gamma, floatValue(parameters, "alpha"),
                                          floatValue(parameters, "beta"), floatValue(parameters, "sigma"),
                                          StoredValue::integer(parameters, "iteration", 0, 0, 100),
                                          boolValue(parameters, "preserve_color"));
            } else {
                const QImage table = Lut3D::identityImage(1);
                // Starts as the identity, so an operator that returns early leaves a table that
                // changes no colours.
                QImage output = table.copy();
                lut.reset(new Lut3D);
                QVariantMap statistics;
                if (hasStatistics(type)) {
                    // The statistics engine lives only for its pass.
                    FilterTonemappingEngine measure(this);
                    // The measuring engine has a progress range of its own; the tonemap range was
                    // already given to the main engine.
                    const auto prepareRange = plan.beginStep("prepare");
                    measure.setProgressRange(int(prepareRange.first), int(prepareRange.second));
                    if (type == "reinhard05")
                        statistics = measure.reinhard05Statistics(source, gamma, floatValue(parameters, "brightness"));
                    else if (type == "reinhard02")
                        statistics = measure.reinhard02Statistics(source, floatValue(parameters, "key"));
                    else
                        statistics = measure.dragoStatistics(source);
                }
                // An empty map, which dragoStatistics() returns on cancel, makes drago() measure
                // the table instead. That result is not kept, because the cancel checks below drop
                // it.
                if (type == "reinhard05")
                    engine.reinhard05(table, output, gamma, floatValue(parameters, "brightness"),
                                      floatValue(parameters, "chadapt"), floatValue(parameters, "liadapt"), statistics);
                else if (type == "reinhard02")
                    engine.reinhard02(table, output, gamma, floatValue(parameters, "key"), floatValue(parameters, "phi"),
                                      intValue(parameters, "num"), intValue(parameters, "low"),
                                      intValue(parameters, "high"), boolValue(parameters, "usescale"), statistics);
                else if (type == "drago")
                    engine.drago(table, output, gamma, floatValue(parameters, "bias"), statistics);
                else if (type == "ashikhmin")
                    engine.ashikhmin(table, output, gamma, boolValue(parameters, "simple"),
                                     floatValue(parameters, "lc"), intValue(parameters, "eq"));
                else if (type == "pattanaik00")
                    engine.pattanaik(table, output, gamma, boolValue(parameters, "local"),
                                     floatValue(parameters, "multiplier"), floatValue(parameters, "acon"),
                                     floatValue(parameters, "brod"), boolValue(parameters, "autolum"));
                else
                    engine.mai(table, output, gamma);
                lut->loadHald(output);
            }
            if (lut) {
                const auto lutRange = plan.beginStep("lut3d");
                FilterThreadWorkerReq request;
                request.name = QStringLiteral("Lut3D");
                request.setImages(source, destination);
                // The kernel gets a bare pointer to the table, so lut must live until this call
                // has returned; only then is it released.
                runKernelRows(&request, {{"lut", QVariant::fromValue(static_cast<void*>(lut.get()))}}, true,
                              int(lutRange.first), int(lutRange.second));
                lut.reset();
            }
            // A direct operator that wrote nothing of the source's size leaves no usable result.
            if (destination.size() != source.size())
                return source.copy();
            // A cancelled run may have left the destination partly written, and caching it would
            // serve that picture again for the same parameters.
            if (!isCanceled())
                m_cache.setImage("tonemap", 0, cacheParameters, destination, QSize(0, 0));
        } catch (const std::bad_alloc&) {
            // The planes of a huge picture did not fit: the picture stays as it is.
            return source.copy();
        }
    } else {
        destination = cached;
    }

    if (isCanceled())
        return source.copy();
    if (amount != 100) {
        const auto amountRange = plan.beginStep("amount");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("TonemapAmount");
        request.setImages(source, destination);
        runKernelRows(&request, {{"amount", amount}}, true, int(amountRange.first), int(amountRange.second));
    }
    return destination;
}
