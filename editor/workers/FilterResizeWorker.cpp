/*
 * Offers one-click target sizes and limits a requested size before the scale worker does the
 * resizing. The mode chosen at construction decides whether a level's value is a long side in
 * pixels or a position in the ratio table. The image size has to be set before presetProperty can
 * compute a target from the current level.
 */
#include "editor/workers/FilterResizeWorker.h"

#include "common/widgets/StandardPixelSizes.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Level 12 of the standard sizes: 1024.
constexpr int kDefaultPixelLevel = 12;

struct Ratio {
    const char* text;
    float factor;
};
constexpr Ratio kRatios[] = {{"1/2", 0.5f},  {"1/3", 0.33333334f}, {"2/3", 0.6666667f},
                             {"1/4", 0.25f}, {"3/4", 0.75f},       {"1/5", 0.2f}};
constexpr int kDefaultRatioLevel = 2;

} // namespace

FilterResizeWorker::FilterResizeWorker(bool pixelMode)
    : m_pixelMode(pixelMode)
{
    auto* preset = new FilterWorkerPreset;
    if (pixelMode) {
        for (int value : pixelSizes())
            preset->addLevel(value, QStringLiteral("%1").arg(value), QStringLiteral("%1px").arg(value));
        preset->setDefaultLevel(kDefaultPixelLevel);
    } else {
        int index = 0;
        // The levels are added in table order because presetProperty passes the current level
        // straight to ratioFactor as an index.
        for (const Ratio& ratio : kRatios) {
            const QString text = QString::fromLatin1(ratio.text);
            preset->addLevel(index++, QStringLiteral("%1").arg(text), QStringLiteral("%1%").arg(text));
        }
        preset->setDefaultLevel(kDefaultRatioLevel);
    }
    setPreset(preset);
}

QImage FilterResizeWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    // A macro's size is outside data: it gets the resize page's limit rather than an allocation
    // of any size.
    const QVariant size = parameters.value(QStringLiteral("size"));
    if (size.isValid()) {
        QVariantMap bounded = parameters;
        // Each side is limited by itself, so 40000 x 10000 becomes 20000 x 10000. The caller's map
        // stays as it was; only the copy changes.
        bounded.insert(QStringLiteral("size"), size.toSize().boundedTo(QSize(MaximumSide, MaximumSide)));
        return FilterScaleWorker::process(image, bounded, progressFrom, progressTo);
    }
    return FilterScaleWorker::process(image, parameters, progressFrom, progressTo);
}

void FilterResizeWorker::setImageSize(const QSize& size)
{
    if (m_pixelMode) {
        const int longer = std::max(size.width(), size.height());
        // A level equal to the longer side is disabled too, as it would change nothing. Each call
        // sets every level anew, so a larger picture enables levels that a smaller one had
        // disabled.
        for (int i = 0; i < preset()->levelCount(); ++i)
            preset()->setLevelEnabled(i, preset()->levelValue(i) < longer);
    }
    FilterScaleWorker::setImageSize(size);
}

ActionProperty FilterResizeWorker::presetProperty()
{
    const QSize image = imageSize();
    // Stays QSize(), which is -1 x -1, when there is no image or the pixel level exceeds the
    // longer side, so a level never enlarges.
    QSize size;
    if (!image.isEmpty()) {
        const double w = image.width(), h = image.height();
        if (m_pixelMode) {
            const int v = preset()->currentValue();
            // The level becomes the longer side and the other follows in proportion: 4000 x 3000
            // at 1024 gives 1024 x 768. The lower bound of 1 keeps very narrow pictures from
            // rounding to 0.
            if (w >= h) {
                if (w >= v)
                    size = QSize(v, std::max(1, qRound(v / w * h)));
            } else if (h >= v) {
                size = QSize(std::max(1, qRound(v / h * w)), v);
            }
        } else {
            const double f = ratioFactor(preset()->currentLevel());
            size = QSize(qRound(w * f), qRound(h * f));
        }
    }
    ActionProperty property;
    property[QStringLiteral("size")] = size;
    return property;
}

QList<int> FilterResizeWorker::pixelSizes()
{
    // One list for the resize levels, the image size widget and the batch page.
    return standardPixelSizes();
}

QStringList FilterResizeWorker::ratioTexts()
{
    QStringList texts;
    for (const Ratio& ratio : kRatios)
        texts << QString::fromLatin1(ratio.text);
    return texts;
}

float FilterResizeWorker::ratioFactor(int index)
{
    // An index outside the table means no scaling.
    if (index < 0 || index >= int(std::size(kRatios)))
        return 1.0f;
    return kRatios[index].factor;
}
