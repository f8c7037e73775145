/*
 * Thresholds the photo, turns its dark pixels into an alpha mask, lights that mask and paints the
 * light map over a copy of the photo. Each stage needs the one before it, so a failed stage ends
 * the run early: a failed threshold gives back the source, a missing light map an unpainted copy.
 * All settings are read and clamped before the first stage.
 */
#include "editor/lines/FilterLightEmbossWorker.h"

#include "editor/workers/FilterThresholdWorker.h"
#include "editor/render/EmbossLighting.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Stored numbers are outside input: NaN and infinities read as 0, the rest is kept in range
// before it becomes an int.
int wholeParameter(const QVariantMap& parameters, const char* key, int low, int high)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    // This 0 skips the clamp below, so a range passed in has to contain 0, as the ones used here
    // do.
    if (!std::isfinite(v))
        return 0;
    return int(std::round(std::clamp(v, double(low), double(high))));
}

// The stored alpha is dropped: 0x80FF0000 comes back as opaque red. A missing key reads as 0 and
// gives black.
QColor opaqueColour(const QVariantMap& parameters, const char* key)
{
    const QColor colour = QColor::fromRgba(parameters.value(QLatin1String(key)).toUInt());
    return QColor(colour.red(), colour.green(), colour.blue());
}

} // namespace

FilterLightEmbossWorker::FilterLightEmbossWorker() = default;

QImage FilterLightEmbossWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    if (image.isNull())
        return image;
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int angle = wholeParameter(parameters, "angle", 0, 360);
    const int length = wholeParameter(parameters, "length", 0, 100);
    const int altitude = wholeParameter(parameters, "altitude", 0, 90);
    const int softness = wholeParameter(parameters, "softness", -100, 100);
    const int opacity = wholeParameter(parameters, "opacity", 0, 100);
    const QColor shadow = opaqueColour(parameters, "shadowColor");
    const QColor highlight = opaqueColour(parameters, "highlightColor");

    FilterThresholdWorker threshold;
    threshold.setController(controller());
    const QVariantMap thresholdParameters{{QStringLiteral("threshold"), 10},
                                          {QStringLiteral("blur"), 0},
                                          {QStringLiteral("adaptive"), true},
                                          {QStringLiteral("delta"), 6},
                                          {QStringLiteral("median"), true}};
    const QImage bw = threshold.process(source, thresholdParameters, 0, 0);
    // The alpha channel set below must have the size of the mask, so a result of another size is
    // rejected here.
    if (bw.isNull() || bw.size() != source.size())
        return source;

    // The dark pixels of the threshold become the opaque, raised part of the mask.
    QImage mask(source.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::white);
    QImage alpha = bw.convertToFormat(QImage::Format_Grayscale8);
    // Black (0) in the threshold becomes alpha 255 and white (255) becomes alpha 0.
    alpha.invertPixels();
    mask.setAlphaChannel(alpha);

    EmbossLightParams settings;
    // The length is in hundredths of one percent of the shorter side, so the relief scales with
    // the photo: 50 on a 4000 x 3000 photo gives 50 * 3000 * 0.01 / 100 = 15 pixels.
    settings.length = (double(length) * std::min(source.width(), source.height())) * 0.01 / 100;
    settings.angle = float(angle);
    settings.altitude = float(altitude);
    settings.softness = softness;
    settings.shadowColor = shadow;
    settings.highlightColor = highlight;
    settings.transparentOutside = false;
    settings.lightOnly = false;
    const QImage light = buildEmbossLightMap(mask, settings);

    QImage result = source.copy();
    if (light.isNull())
        return result;
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity / 100.0);
    painter.drawImage(0, 0, light);
    painter.end();
    return result;
}
