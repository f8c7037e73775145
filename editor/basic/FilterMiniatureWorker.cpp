/*
 * Imitates a miniature photo in three stages: it raises the contrast, blurs the outcome, and lets
 * a mask worker combine the blurred picture with the sharp contrasted one. The "mode" parameter
 * can ask for the contrast or the blur stage alone, and then no mask is applied. Large pictures
 * are reduced before the blur and enlarged afterwards, with the radius reduced by the same factor.
 * A null picture from any of the first two stages ends the run.
 */
#include "editor/basic/FilterMiniatureWorker.h"

#include "common/pickers/Lut.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"
#include "editor/filter/SmoothScale.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/mask/FilterMaskWorker.h"
#include "imageworker/ImagePointer.h"
#include <algorithm>
#include <cmath>

namespace {

// Below four times this many pixels the blur runs at the source's own size.
constexpr qint64 ReductionUnit = 1232896;

// Stored values are outside input: a number that is not finite reads as 0.
double finiteValue(const QVariantMap& parameters, const char* key, double missing = 0)
{
    // The default stands in for an absent key only: a missing "amount" can read as 50, but a
    // stored NaN reads as 0.
    const double v = parameters.value(QLatin1String(key), missing).toDouble();
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

FilterMiniatureWorker::FilterMiniatureWorker()
    : m_maskWorker(new FilterMaskWorker)
{
}

FilterMiniatureWorker::~FilterMiniatureWorker() = default;

int FilterMiniatureWorker::overlayAlpha(double contrast)
{
    // Limited first, so the conversion to int stays defined for any stored number.
    const double d = std::clamp(std::isfinite(contrast) ? contrast : 0.0, -100.0, 100.0) / 100;
    // Contrast 0 gives 20, 100 gives 50 and -100 gives 0; the slope is steeper on the positive
    // side, so 50 gives 35 and -50 gives 10.
    const int alpha = d >= 0 ? int(30 * d + 20) : int(20 * d + 20);
    return std::clamp(alpha, 0, 50);
}

int FilterMiniatureWorker::contrastBoost(double contrast)
{
    const double d = std::clamp(std::isfinite(contrast) ? contrast : 0.0, -100.0, 100.0) / 100;
    // The same shape with other limits: -100 gives 0, 0 gives 10, 50 gives 25 and 100 gives 40.
    const int k = d >= 0 ? int(30 * d + 10) : int(10 * d + 10);
    return std::clamp(k, 0, 40);
}

int FilterMiniatureWorker::reductionFactor(const QSize& size)
{
    // Multiplied in 64 bits, since the pixel count of a huge picture exceeds int. Negative sides
    // of an invalid size count as 0.
    const qint64 pixels = qint64(std::max(0, size.width())) * std::max(0, size.height());
    // The integer division comes before the root.
    return std::max(1, int(std::sqrt(double(pixels / ReductionUnit))));
}

double FilterMiniatureWorker::blurRadius(const QSize& size, double amount)
{
    const double a = ((std::isfinite(amount) ? amount : 0.0) - 50) / 50;
    // Amount 0 maps to 2.5, 50 to 6 and 100 to 12; the limits hold amounts outside that range to
    // the same ends.
    const double m = std::clamp(a >= 0 ? 6 * a + 6 : 3.5 * a + 6, 2.5, 12.0);
    const int f = reductionFactor(size);
    // The division by 720 is a whole-number one: shorter sides under 720 get the least radius.
    const int steps = std::min(size.width(), size.height()) / 720;
    // Divided by the factor because the blur runs on the reduced picture. For 6000 x 4000 at
    // amount 50 this is 5 * 6 / 4 = 7.5.
    return std::max(1.0, steps * m / f);
}

QImage FilterMiniatureWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int span = progressTo - progressFrom;
    // Contrast takes 30% of the range, blur 60% and the mask the last 10%.
    const int p30 = int(progressFrom + 0.3 * span);
    const int p90 = int(progressFrom + 0.9 * span);
    const QString mode = parameters.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("contrast"))
        return contrastStep(source, parameters, progressFrom, p30);
    if (mode == QLatin1String("lensblur")) {
        // A separate blur call that follows a contrast call starts at 30%, where the contrast call
        // ended, so the progress does not jump back.
        const bool continues = parameters.value(QStringLiteral("isPostProcessing")).toBool();
        return blurStep(source, parameters, continues ? p30 : progressFrom, progressTo);
    }
    const QImage contrasted = contrastStep(source, parameters, progressFrom, p30);
    if (contrasted.isNull())
        return QImage();
    const QImage blurred = blurStep(contrasted, parameters, p30, p90);
    if (blurred.isNull())
        return QImage();
    m_maskWorker->setController(controller());
    // The mask worker gets the blurred picture as its image and the contrasted one by address, so
    // contrasted must live until its process returns.
    const QVariantMap mask{{QStringLiteral("parameters"), parameters.value(QStringLiteral("miniatureParameters"))},
                           {QStringLiteral("sourceImagePtr"), imagePointerVariant(&contrasted)}};
    return m_maskWorker->process(blurred, mask, p90, progressTo);
}

QImage FilterMiniatureWorker::contrastStep(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                           int progressTo)
{
    const double contrast = finiteValue(parameters, "contrast");
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.build({{"blend", 1}, {"lut", 1}});

    QImage overlaid(source.size(), QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (overlaid.isNull() || result.isNull())
        return QImage();
    auto range = plan.beginStep("blend");
    {
        // Without a pattern the kernel overlays every level on itself.
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Blend");
        request.setImages(source, overlaid);
        const QVariantMap band{{QStringLiteral("pattern"), pointerVariant(nullptr)},
                               {QStringLiteral("blendMode"), QStringLiteral("overlay")},
                               {QStringLiteral("alpha"), overlayAlpha(contrast)}};
        runKernelRows(&request, band, true, int(range.first), int(range.second));
    }
    range = plan.beginStep("lut");
    Lut lut;
    // The table changes contrast only, brightness staying at 0. It is a local handed over by
    // address and has to outlive the kernel run below.
    lut.setBrightnessContrast(0, contrastBoost(contrast));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lut");
    request.setImages(overlaid, result);
    runKernelRows(&request, {{QStringLiteral("lutRgb"), pointerVariant(&lut)}}, true, int(range.first), int(range.second));
    return result;
}

QImage FilterMiniatureWorker::scaled(const QImage& source, const QSize& size, int progressFrom, int progressTo)
{
    // The scale tables belong to this method: once made, they are freed below even when the
    // destination could not be allocated, in which case a null picture is returned.
    ScaleInfo* info = calcScaleInfo(source, source.width(), source.height(), size.width(), size.height(), true);
    if (!info)
        return QImage();
    QImage destination(size, QImage::Format_ARGB32_Premultiplied);
    if (!destination.isNull()) {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("ScaleQt");
        request.setImages(source, destination);
        runKernelRows(&request, {{QStringLiteral("scaleInfo"), pointerVariant(info)}}, false, progressFrom, progressTo);
    }
    freeScaleInfo(info);
    return destination;
}

QImage FilterMiniatureWorker::blurStep(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                       int progressTo)
{
    const QSize full = source.size();
    const int f = reductionFactor(full);
    QSize reduced = full;
    if (f >= 2)
        reduced = full.scaled(QSize(full.width() / f, full.height() / f), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const bool enlarges = reduced != full;

    // Steps that do not run take no share of the range.
    WeightedStepPlan plan(progressFrom, progressTo);
    if (f > 1)
        plan.addStep("scale1", 20);
    plan.addStep("blur", 76);
    if (enlarges)
        plan.addStep("scale2", 52);
    plan.update();

    // Shares the source's pixels until the reduction, if there is one, replaces it.
    QImage small = source;
    if (f >= 2) {
        const auto range = plan.beginStep("scale1");
        small = scaled(source, reduced, int(range.first), int(range.second));
        if (small.isNull())
            return QImage();
    }
    QImage blurred(small.size(), QImage::Format_ARGB32_Premultiplied);
    if (blurred.isNull())
        return QImage();
    {
        const auto range = plan.beginStep("blur");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("LensBlur");
        request.setImages(small, blurred);
        // Takes the full size, not the reduced one, because blurRadius already divides by the
        // reduction factor.
        const double radius = blurRadius(full, finiteValue(parameters, "amount", 50));
        runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, int(range.first), int(range.second));
    }
    // Lets go of the reduced picture before the full-size one is allocated, which lowers the peak
    // memory.
    small = QImage();
    // Without a reduction the blurred picture already has the final size. Otherwise it is enlarged
    // to exactly the source's size, which the mask stage pairs with the contrasted picture.
    if (blurred.size() == full)
        return blurred;
    const auto range = plan.beginStep("scale2");
    return scaled(blurred, full, int(range.first), int(range.second));
}
