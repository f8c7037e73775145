#include "editor/distort/FilterOffsetWorker.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Stored values arrive as doubles; a fraction rounds to the nearest integer. What is no number
// reads as 0, and far-out values are held where an int still holds them.
qint64 readInt(const QVariantMap& parameters, const char* key)
{
    const double value = parameters.value(QLatin1String(key)).toDouble();
    if (!std::isfinite(value))
        return 0;
    return qRound64(std::clamp(value, -1.0e9, 1.0e9));
}

// The shift within one period: wrapping makes every multiple of the side the same picture, and
// the painter then never sees a translation outside the canvas.
int wrapped(qint64 shift, int side)
{
    const qint64 r = shift % side;
    return int(r < 0 ? r + side : r);
}

} // namespace

FilterOffsetWorker::FilterOffsetWorker() = default;

QImage FilterOffsetWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return image;
    const qint64 x = readInt(parameters, "X");
    const qint64 y = readInt(parameters, "Y");
    qint64 dx = 0;
    qint64 dy = 0;
    if (parameters.value(QStringLiteral("offsetPercent")).toBool()) {
        dx = qRound64(double(x) * w / 100.0);
        dy = qRound64(double(y) * h / 100.0);
    } else {
        // Pixel shifts stop at half the side (rounded up); there is no lower bound.
        dx = std::min<qint64>(x, (w + 1) / 2);
        dy = std::min<qint64>(y, (h + 1) / 2);
    }
    if (dx == 0 && dy == 0)
        return image;
    const int sx = wrapped(dx, w);
    const int sy = wrapped(dy, h);

    // A monochrome or indexed picture would make a stipple brush: tile true colours.
    const QImage tile = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull() || tile.isNull())
        return image;
    canvas.fill(0);
    QPainter painter(&canvas);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(tile));
    // The texture tiles from the painter's origin: result(x, y) = source((x - dx) mod w, (y - dy) mod h).
    painter.translate(sx, sy);
    painter.drawRect(QRect(-sx, -sy, w, h));
    painter.end();
    return canvas;
}
