#include "editor/distort/FilterMatteWorker.h"

#include "common/pickers/CoBrush.h"
#include "editor/distort/FilterMarginWorker.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int readOpacity(const QVariantMap& parameters)
{
    const double value = parameters.value(QStringLiteral("opacity")).toDouble();
    if (!std::isfinite(value))
        return 0;
    return std::clamp(qRound(std::clamp(value, -1.0e9, 1.0e9)), 0, 100);
}

} // namespace

FilterMatteWorker::FilterMatteWorker() = default;

QImage FilterMatteWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    const int opacity = readOpacity(parameters);

    // The margins stay transparent: the matte shows through them.
    FilterMarginWorker margin;
    margin.setController(controller());
    QVariantMap frame = parameters;
    frame.remove(QStringLiteral("backgroundImage"));
    frame.insert(QStringLiteral("backgroundBrush"), CoBrush(QColor(Qt::black), QString(), 0).toString());
    const QImage framed = margin.process(image, frame, progressFrom, progressTo);
    margin.setController(nullptr);
    if (framed.isNull() || framed.width() <= 0 || framed.height() <= 0)
        return image;

    const int W = framed.width();
    const int H = framed.height();
    QImage canvas(W, H, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return image;
    canvas.fill(0);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::HighQualityAntialiasing);

    const QImage picture = parameters.value(QStringLiteral("backgroundImage")).value<QImage>();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        CoBrush brush;
        if (parameters.contains(QStringLiteral("backgroundBrush")))
            brush.fromString(parameters.value(QStringLiteral("backgroundBrush")).toString());
        if (brush.opacity() > 0) {
            painter.setPen(Qt::NoPen);
            QBrush fill = brush.toQBrush(QSizeF(W, H), QSizeF());
            // Patterns, textures and gradients are centred on the canvas.
            fill.setTransform(fill.transform() * QTransform::fromTranslate((W - 1) / 2, (H - 1) / 2));
            painter.setOpacity(brush.opacity() / 255.0);
            painter.fillRect(canvas.rect(), fill);
            painter.setOpacity(1.0);
        }
    } else {
        // The picture covers the canvas, centred, with its proportions kept; what overflows is cut.
        // It is centred on the canvas's true middle: a centre rounded down to whole pixels would
        // leave the last column or row of an even canvas uncovered (transparent).
        const double s = std::max(double(H) / picture.height(), double(W) / picture.width());
        QTransform transform;
        transform.translate(W / 2.0, H / 2.0);
        transform.scale(s, s);
        transform.translate(-picture.width() / 2.0, -picture.height() / 2.0);
        painter.setTransform(transform);
        painter.drawImage(0, 0, picture);
        painter.resetTransform();
    }

    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(opacity / 100.0);
    painter.drawImage(0, 0, framed);
    painter.end();
    return canvas;
}
