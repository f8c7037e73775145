#include "editor/distort/FilterBorderLineWorker.h"

#include "common/pickers/CoBrush.h"
#include "common/widgets/DashPattern.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Stored values arrive as doubles; a fraction rounds to the nearest integer. What is no number
// reads as 0, and far-out values are held where an int still holds them.
int readInt(const QVariantMap& parameters, const char* key)
{
    const double value = parameters.value(QLatin1String(key)).toDouble();
    if (!std::isfinite(value))
        return 0;
    return qRound(std::clamp(value, -1.0e9, 1.0e9));
}

} // namespace

FilterBorderLineWorker::FilterBorderLineWorker() = default;

int FilterBorderLineWorker::maximumThickness(int width, int height)
{
    return std::min((width + 7) / 8, (height + 7) / 8);
}

int FilterBorderLineWorker::maximumInset(int width, int height)
{
    return std::min((width + 3) / 4, (height + 3) / 4);
}

QImage FilterBorderLineWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return image;
    const int a = maximumThickness(w, h);
    const int d = maximumInset(w, h);
    // A negative width means nothing to a pen; the stroker draws 0 one pixel wide.
    const int lineWidth = std::clamp(readInt(parameters, "thickness"), 0, std::max(a, 2));
    // An inset further out than the line is wide draws nothing on the canvas, however far it
    // goes; holding it there keeps the outline (and its dashes) the length of the photo's edges.
    const int inset = std::clamp(readInt(parameters, "inside"), -(lineWidth + 1), d);
    // Past 100 % the corners are half circles already; below 0 they are square.
    const int round = std::clamp(readInt(parameters, "round"), 0, 100);
    const int opacity = std::clamp(readInt(parameters, "opacity"), 0, 100);
    const QString pattern = parameters.value(QStringLiteral("pattern")).toString();
    const bool square = parameters.value(QStringLiteral("cap")).toString() == QLatin1String("square");

    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return image;
    canvas.fill(0);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, w, h), image);

    QPen pen(Qt::black, lineWidth, Qt::SolidLine, square ? Qt::SquareCap : Qt::RoundCap,
             square ? Qt::MiterJoin : Qt::RoundJoin);
    applyDashPattern(pen, pattern);

    QPainterPath path;
    const qreal radius = qreal(qint64(std::min(w, h)) * round / 200);
    path.addRoundedRect(QRectF(inset, inset, w - 2.0 * inset, h - 2.0 * inset), radius, radius, Qt::AbsoluteSize);

    QPainterPathStroker stroker;
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setWidth(pen.widthF());
    stroker.setMiterLimit(pen.miterLimit());
    // Qt cuts the outline into every dash it has; a pattern that would repeat past any sensible
    // count along this outline is drawn solid instead.
    if (pen.style() == Qt::CustomDashLine
        && dashRepetitions(path, pen.dashPattern(), pen.widthF()) <= MaxOutlineDashes) {
        stroker.setDashPattern(pen.dashPattern());
        stroker.setDashOffset(pen.dashOffset());
    }
    const QPainterPath outline = stroker.createStroke(path);

    CoBrush brush;
    brush.fromString(parameters.value(QStringLiteral("brush")).toString());
    if (brush.opacity() > 0) {
        painter.setPen(Qt::NoPen);
        QBrush fill = brush.toQBrush(QSizeF(w, h), QSizeF());
        // Patterns, textures and gradients are centred on the photo.
        fill.setTransform(fill.transform() * QTransform::fromTranslate(w / 2, h / 2));
        painter.setOpacity(opacity / 100.0);
        painter.fillPath(outline, fill);
    }
    painter.end();
    return canvas;
}
