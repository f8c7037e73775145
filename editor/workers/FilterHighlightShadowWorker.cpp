/*
 * Adjusts highlights and shadows with a kernel that reads the source together with a blurred mask
 * derived from it. The mask takes two kernel runs and is cached by blur radius and size, so
 * changing only a tone amount reuses it. White and black amounts are applied afterwards, in place
 * on the result. The progress range is split into thirds for mask, blur and tone.
 */
#include "editor/workers/FilterHighlightShadowWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>

namespace {

// The fallback stands in for a missing key only; a value that is present but not numeric reads as
// 0.
int intValue(const QVariantMap& parameters, const char* key, int fallback)
{
    const auto it = parameters.constFind(QLatin1String(key));
    if (it == parameters.constEnd())
        return fallback;
    // Doubles from the page are truncated; NaN or huge values from elsewhere are bounded first.
    const double v = it.value().toDouble();
    return v == v ? int(std::clamp(v, -1e6, 1e6)) : 0;
}

// Rounds where intValue truncates: 2.6 becomes 3 here and 2 there.
int gammaValue(const QVariantMap& parameters, const char* key, int fallback)
{
    const auto it = parameters.constFind(QLatin1String(key));
    if (it == parameters.constEnd())
        return fallback;
    const double v = it.value().toDouble();
    return v == v ? int(std::round(std::clamp(v, -1e6, 1e6))) : 0;
}

// Macros may hold any number. Each 100 of a tone amount is one more pass of the kernel, so it
// is bounded to ten passes; the white and black amounts keep the page's range (at 400 their
// scale would divide by zero); gammas keep the range of the page's rounded values.
constexpr int kToneAmountLimit = 1000;
constexpr int kEndAmountLimit = 100;
constexpr int kGammaLimit = 3;

} // namespace

FilterHighlightShadowWorker::FilterHighlightShadowWorker()
{
    auto* preset = new FilterWorkerPreset;
    // Levels count from 0, so the default level 1 is the 50 entry.
    for (int value : {25, 50, 75, 100})
        preset->addLevel(value, QStringLiteral("%1").arg(value), QStringLiteral("%1%").arg(value));
    preset->setDefaultLevel(1);
    preset->setCurrentLevel(1);
    setPreset(preset);
}

FilterHighlightShadowWorker::~FilterHighlightShadowWorker() = default;

int FilterHighlightShadowWorker::radiusFor(const QSize& size, int blurAmount)
{
    // A shorter side of 1440 and an amount of 50 give 2 * (2.5 + 2.5) = 10 pixels. An amount of 0
    // still blurs by 2.5 pixels per 720, though a very small picture rounds to 0.
    const double r = std::min(size.width(), size.height()) / 720.0 * (blurAmount * 5 / 100.0 + 2.5);
    return int(std::round(r));
}

QImage FilterHighlightShadowWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    const int span = to - from;
    const int p1 = from + span / 3, p2 = from + (2 * span) / 3;
    const int blurAmount = std::clamp(intValue(parameters, "blurAmount", 50), 0, 100);
    const int highlightAlpha =
            std::clamp(intValue(parameters, "highlightAlpha", 50), -kToneAmountLimit, kToneAmountLimit);
    const int shadowAlpha = std::clamp(intValue(parameters, "shadowAlpha", 50), -kToneAmountLimit, kToneAmountLimit);
    const int whiteAmount = std::clamp(intValue(parameters, "whiteAmount", 0), -kEndAmountLimit, kEndAmountLimit);
    const int blackAmount = std::clamp(intValue(parameters, "blackAmount", 0), -kEndAmountLimit, kEndAmountLimit);
    const int highlightGamma = std::clamp(gammaValue(parameters, "highlightGamma", 3), 0, kGammaLimit);
    const int shadowGamma = std::clamp(gammaValue(parameters, "shadowGamma", 2), 0, kGammaLimit);

    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    const QSize size = source.size();
    // The rounded radius is the key, not the amount, so nearby amounts can share a mask: at a
    // shorter side of 720, both 50 and 55 give radius 5. The map is also the blur kernel's
    // parameter set.
    const QVariantMap stage{{"radius", radiusFor(size, blurAmount)}};
    QImage blurred = m_cache.image(QStringLiteral("blur"), stage, size);
    if (blurred.isNull()) {
        // Counts the masks really computed; a cache hit does not pass here.
        ++m_maskRuns;
        QImage mask(size, QImage::Format_ARGB32_Premultiplied);
        blurred = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (mask.isNull() || blurred.isNull())
            return QImage();
        FilterThreadWorkerReq maskRequest;
        maskRequest.name = QStringLiteral("HighlightShadowMask");
        maskRequest.setImages(source, mask);
        runKernelRows(&maskRequest, {}, true, from, p1);
        FilterThreadWorkerReq blurRequest;
        blurRequest.name = QStringLiteral("BlurGray");
        blurRequest.setImages(mask, blurred);
        runKernelRowsThenColumns(&blurRequest, stage, true, p1, p2);
        // One check covers both kernel runs and has to precede setImage, or an incomplete mask
        // would be reused by later calls.
        if (isCanceled())
            return QImage();
        m_cache.setImage(QStringLiteral("blur"), 0, stage, blurred, blurred.size());
    }

    // On a cache hit the first two thirds of the progress range are skipped and reporting starts
    // at p2.
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    FilterThreadWorkerReq toneRequest;
    toneRequest.name = QStringLiteral("HighlightShadow");
    toneRequest.setImages(source, result);
    runKernelRows(&toneRequest,
                  {{"pattern", pointerVariant(&blurred)},
                   {"highlightAlpha", highlightAlpha},
                   {"highlightGamma", highlightGamma},
                   {"shadowAlpha", shadowAlpha},
                   {"shadowGamma", shadowGamma}},
                  true, p2, to);
    if (whiteAmount != 0 || blackAmount != 0) {
        FilterThreadWorkerReq endsRequest;
        endsRequest.name = QStringLiteral("WhiteBlack");
        // Source and target are the same image, so this pass builds on the tone result without a
        // further buffer.
        endsRequest.setImages(result, result);
        // The progress range is empty because the tone pass has already reached the end.
        runKernelRows(&endsRequest, {{"whiteAmount", whiteAmount}, {"blackAmount", blackAmount}}, true, to, to);
    }
    return result;
}

void FilterHighlightShadowWorker::resetCache(const QVariant&)
{
    // The cached mask is found by radius and size only, so a new picture of the same size needs
    // this call to get its own mask.
    m_cache.clear();
}

ActionProperty FilterHighlightShadowWorker::presetProperty()
{
    const int value = preset() ? preset()->currentValue() : 50;
    ActionProperty property;
    // The unused side is set to 0 explicitly, since process takes 50 for a missing amount and
    // would otherwise change both ends.
    if (m_mode == 2)
        property.insert({{"highlightAlpha", value}, {"shadowAlpha", 0}});
    else
        property.insert({{"highlightAlpha", 0}, {"shadowAlpha", value}});
    return property;
}
