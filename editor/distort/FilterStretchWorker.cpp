#include "editor/distort/FilterStretchWorker.h"

#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace {

// Stored numbers are outside input: what is no number reads as 0.
double finiteOr0(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

double readDouble(const QVariantMap& parameters, const char* key)
{
    return finiteOr0(parameters.value(QLatin1String(key)).toDouble());
}

// Limited first to at most hi, then to at least lo (lo wins when they cross).
double limit(double value, double hi, double lo)
{
    return std::max(lo, std::min(hi, finiteOr0(value)));
}

// The panel's slider range of both scales, in percent.
constexpr double kMinScale = 30.0;
constexpr double kMaxScale = 200.0;

// The middle strip keeps at least this many pixels beyond its first edge.
constexpr double kMinMiddle = 6.0;

// A scale the map does not hold leaves its strip as it is; a stored one is kept in the panel's range.
double readScale(const QVariantMap& parameters, const char* key)
{
    if (!parameters.contains(QLatin1String(key)))
        return 1.0;
    return std::clamp(readDouble(parameters, key), kMinScale, kMaxScale) / 100.0;
}

QString edgeKey(const char* pattern, int index)
{
    return QString::fromLatin1(pattern).arg(index);
}

} // namespace

FilterStretchWorker::FilterStretchWorker() = default;

QVariantMap FilterStretchWorker::computeStrips(const QImage& image, const QVariantMap& parameters)
{
    const double vs = readScale(parameters, "verticalScale");
    const double hs = readScale(parameters, "horizontalScale");
    const double W = image.width();
    const double H = image.height();

    // An empty drawing rectangle gives no scale: the guides are then taken in image pixels.
    const QRect org = parameters.value(QStringLiteral("orgRect")).toRect();
    const double ow = org.width() > 0 && org.height() > 0 ? org.width() : W;
    const double oh = org.width() > 0 && org.height() > 0 ? org.height() : H;
    const double sx = ow > 0 ? W / ow : 1.0;
    const double sy = oh > 0 ? H / oh : 1.0;

    const QVariantMap guides = parameters.value(QStringLiteral("stretchParameters")).toMap();
    const QRectF rect = guides.value(QStringLiteral("rect")).toRectF();
    const double rw = finiteOr0(rect.width());
    const double rh = finiteOr0(rect.height());
    const QPointF center = guides.value(QStringLiteral("center")).toPointF();
    const double cx = finiteOr0(center.x());
    const double cy = finiteOr0(center.y());
    const double bottomPoint = readDouble(guides, "bottomPoint");
    const double topPoint = readDouble(guides, "topPoint");
    const double rightPoint = readDouble(guides, "rightPoint");
    const double leftPoint = readDouble(guides, "leftPoint");
    const int lastHandle = guides.value(QStringLiteral("lastHandle")).toInt();
    const double lastPoint = readDouble(guides, "lastPoint");

    // Only the last dragged guide can lie inside the scaled middle strip of a stretched preview;
    // the inward part of its movement is shown scaled and is taken back to unscaled pixels.
    double y1 = cy - bottomPoint;
    if (lastHandle == 1) {
        const double d = lastPoint - bottomPoint;
        if (d > 0)
            y1 = y1 - d + d / vs;
    }
    y1 = limit(sy * finiteOr0(y1), H - kMinMiddle, 0.0);

    // The strips below and right of the middle are never scaled: those guides are measured from
    // the bottom and right edge of the band's rectangle.
    double y2 = (oh - 1) - (rh - (cy - topPoint));
    if (lastHandle == 2) {
        const double d = lastPoint - topPoint;
        if (d < 0)
            y2 = y2 - d + d / vs;
    }
    y2 = limit(sy * finiteOr0(y2), H - 1, y1 + kMinMiddle);

    double x1 = cx - rightPoint;
    if (lastHandle == 3) {
        const double d = lastPoint - rightPoint;
        if (d > 0)
            x1 = x1 - d + d / hs;
    }
    x1 = limit(sx * finiteOr0(x1), W - kMinMiddle, 0.0);

    double x2 = (ow - 1) - (rw - (cx - leftPoint));
    if (lastHandle == 4) {
        const double d = lastPoint - leftPoint;
        if (d < 0)
            x2 = x2 - d + d / hs;
    }
    x2 = limit(sx * finiteOr0(x2), W - 1, x1 + kMinMiddle);

    const double mh = y2 - y1 + 1;
    const double mw = x2 - x1 + 1;
    // An image smaller than the least middle strip could shrink below nothing: keep one pixel.
    const double dstH = std::max(1.0, std::round(H + mh * vs - mh));
    const double dstW = std::max(1.0, std::round(W + mw * hs - mw));

    const double srcx[4] = {0.0, x1, x2, W};
    const double srcy[4] = {0.0, y1, y2, H};
    const double dstx[4] = {0.0, x1, x1 + mw * hs, dstW};
    const double dsty[4] = {0.0, y1, y1 + mh * vs, dstH};

    QVariantMap strips;
    strips.insert(QStringLiteral("srcSize"), QSize(int(W), int(H)));
    strips.insert(QStringLiteral("dstSize"), QSize(int(dstW), int(dstH)));
    for (int i = 0; i < 4; ++i) {
        strips.insert(edgeKey("srcx%1", i), srcx[i]);
        strips.insert(edgeKey("srcy%1", i), srcy[i]);
        strips.insert(edgeKey("dstx%1", i), dstx[i]);
        strips.insert(edgeKey("dsty%1", i), dsty[i]);
    }
    return strips;
}

QImage FilterStretchWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    if (image.isNull())
        return image;

    const QVariantMap strips = computeStrips(image, parameters);
    QImage result(strips.value(QStringLiteral("dstSize")).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    result.fill(0);

    int srcx[4];
    int srcy[4];
    int dstx[4];
    int dsty[4];
    for (int i = 0; i < 4; ++i) {
        srcx[i] = int(strips.value(edgeKey("srcx%1", i)).toDouble());
        srcy[i] = int(strips.value(edgeKey("srcy%1", i)).toDouble());
        dstx[i] = int(strips.value(edgeKey("dstx%1", i)).toDouble());
        dsty[i] = int(strips.value(edgeKey("dsty%1", i)).toDouble());
    }

    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Each strip holds both of its edges: neighbours share a row or column, which the later
    // strip overwrites, and the last strips reach one pixel past the image, which is clipped.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QRect target(dstx[c], dsty[r], dstx[c + 1] - dstx[c] + 1, dsty[r + 1] - dsty[r] + 1);
            const QRect from(srcx[c], srcy[r], srcx[c + 1] - srcx[c] + 1, srcy[r + 1] - srcy[r] + 1);
            painter.drawImage(target, image, from);
        }
    }
    painter.end();
    return result;
}
