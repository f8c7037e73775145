/*
 * Paints a copy of the photo and then fills it with a grain brush in Overlay mode, repeating the
 * fill until the amount is used up. The brush is a tile built from the texture and enlarged for
 * big photos. The presets supply the same "amount" and "scale" that process reads, the scale
 * following from a level's place in the list.
 */
#include "editor/basic/FilterFilmGrainWorker.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/filter/ImageUtil.h"

#include <QBrush>
#include <QCoreApplication>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Stored amounts are outside input: each started 100 is one full-image pass, so the passes stop
// at ten.
constexpr double MaxAmount = 1000;

} // namespace

FilterFilmGrainWorker::FilterFilmGrainWorker()
{
    auto* levels = new FilterWorkerPreset;
    const int amounts[5] = {50, 75, 100, 150, 200};
    for (int amount : amounts)
        levels->addLevel(amount, QString::number(amount), QStringLiteral("%1%").arg(amount));
    levels->addSeparator();
    // The same amounts again at half scale. presetProperty tells the two groups apart by position
    // alone, so the first one must keep exactly five levels.
    for (int amount : amounts)
        levels->addLevel(amount, QString::number(amount) + QStringLiteral(" (0.5x)"),
                         QStringLiteral("%1%").arg(amount) + QStringLiteral(" (0.5x)"));
    levels->setDefaultLevel(2);
    setPreset(levels);
}

QImage FilterFilmGrainWorker::grainTile(const QImage& texture)
{
    const QImage t = premultipliedArgb(texture);
    const int w = t.width(), h = t.height();
    QImage tile(w, 2 * h, QImage::Format_ARGB32_Premultiplied);
    if (t.isNull() || tile.isNull())
        return QImage();
    // Copied rather than drawn through a flipped painter: a resampled flip moves levels by one.
    const int shift = w / 2;
    // Whole rows are copied by their pixel bytes, which relies on the four-byte format that
    // premultipliedArgb and the tile share.
    const size_t bytes = size_t(w) * 4;
    for (int r = 0; r < h; ++r) {
        memcpy(tile.scanLine(r), t.constScanLine(r), bytes);
        const auto* in = reinterpret_cast<const quint32*>(t.constScanLine(h - 1 - r));
        auto* out = reinterpret_cast<quint32*>(tile.scanLine(h + r));
        // The mirrored row starts at its middle and wraps around: with w = 5 the shift is 2, and
        // pixels 0 1 2 3 4 are stored as 2 3 4 0 1.
        memcpy(out, in + shift, size_t(w - shift) * 4);
        memcpy(out + (w - shift), in, size_t(shift) * 4);
    }
    return tile;
}

QImage FilterFilmGrainWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    if (image.isNull())
        return QImage();
    // Read as an integer, reals rounding to the nearest one.
    const double amount = parameters.value(QStringLiteral("amount")).toDouble();
    // Limited before rounding, so the int conversion stays defined. Amount 0.4 rounds to 0 and
    // leaves the photo without grain.
    int a = qRound(std::clamp(std::isfinite(amount) ? amount : 0.0, -1.0, MaxAmount));
    const double s = parameters.value(QStringLiteral("scale")).toDouble();
    double scale = std::isfinite(s) ? s : 0.0;
    scale = scale > 10 ? 10 : scale;
    // The scale ends up between 0.5 and 10; a missing or non-finite one counts as 0 and so becomes
    // 0.5.
    scale = scale > 0.5 ? scale : 0.5;

    const QImage source = premultipliedArgb(image);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return source;
    QPainter painter(&result);
    // Source mode replaces each pixel of the new, still unfilled picture instead of blending with
    // what its memory holds.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(0, 0, source);

    // Loaded on every run: the resource folder may be switched while the program runs.
    const QImage texture = ResourcePicture::image(toResourceUrl(QStringLiteral(":/res/img/filmgrain.jpg")));
    const QImage tile = texture.isNull() ? QImage() : grainTile(texture);
    // Without a texture or a positive amount the plain copy is the result.
    if (tile.isNull() || a <= 0)
        return result;
    QBrush brush(tile);
    const int m = std::min(source.width(), source.height());
    // Grain grows with the shorter side above 720 pixels: 2160 at scale 1 gives 3, while 1440 at
    // scale 0.5 gives 1 and needs no transform.
    const double f = (m > 720 ? m / 720.0 : 1.0) * scale;
    if (f != 1.0)
        brush.setTransform(QTransform::fromScale(f, f));
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    while (a > 0) {
        // Amount 250 makes passes at opacity 1, 1 and 0.5, each one over the outcome of the pass
        // before.
        const int e = a >= 100 ? 100 : a;
        painter.setOpacity(e / 100.0);
        painter.fillRect(QRect(0, 0, source.width(), source.height()), brush);
        a -= e;
    }
    return result;
}

ActionProperty FilterFilmGrainWorker::presetProperty()
{
    ActionProperty property;
    FilterWorkerPreset* levels = preset();
    // currentValue answers 0 for a level outside the list; currentLevel clamps into it.
    property[QStringLiteral("amount")] = levels ? levels->currentValue() : 0;
    property[QStringLiteral("scale")] = (levels && levels->currentLevel() >= 5) ? 0.5 : 1.0;
    return property;
}

QList<FilterBatchParameter*> FilterFilmGrainWorker::batchParameters()
{
    return {presetBatchParameter(QCoreApplication::translate("", "filter/filmgrain"))};
}

ActionProperty FilterFilmGrainWorker::propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters)
{
    return presetFromBatchParameters(parameters);
}
