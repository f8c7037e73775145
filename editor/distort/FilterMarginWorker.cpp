#include "editor/distort/FilterMarginWorker.h"

#include "common/pickers/CoBrush.h"
#include "image/DecodeLimits.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Stored values arrive as doubles; a fraction rounds to the nearest integer. Values that are
// not numbers or far out of range must not reach an integer conversion.
int readInt(const QVariantMap& parameters, const char* key)
{
    const double value = parameters.value(QLatin1String(key)).toDouble();
    if (!std::isfinite(value))
        return 0;
    return qRound(std::clamp(value, -1.0e9, 1.0e9));
}

int readSide(const QVariantMap& parameters, const char* key, bool percent, int half)
{
    // Percent margins stop at 100 % (half the shorter side) like pixel margins do, so a stored
    // value cannot make the canvas grow without bound.
    const int value = std::clamp(readInt(parameters, key), 0, percent ? 100 : half);
    return percent ? qRound(value * half / 100.0) : value;
}

} // namespace

QMargins resolveMargins(const QVariantMap& parameters, int width, int height)
{
    const bool percent = parameters.value(QStringLiteral("marginPercent")).toBool();
    const int half = std::max(0, std::min(width, height)) / 2;
    return QMargins(readSide(parameters, "marginLeft", percent, half), readSide(parameters, "marginTop", percent, half),
                    readSide(parameters, "marginRight", percent, half),
                    readSide(parameters, "marginBottom", percent, half));
}

QPoint marginCentreShift(const QVariantMap& parameters, int width, int height)
{
    const QMargins m = resolveMargins(parameters, width, height);
    return QPoint(qRound((m.left() - m.right()) * 0.5), qRound((m.top() - m.bottom()) * 0.5));
}

FilterMarginWorker::FilterMarginWorker() = default;

QImage FilterMarginWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    const bool inside = parameters.value(QStringLiteral("inside")).toBool();
    const bool roundPercent = parameters.value(QStringLiteral("roundPercent")).toBool();
    // The page offers at most 500 %; a stored radius is held to that.
    const int round = std::clamp(readInt(parameters, "round"), 0, roundPercent ? 500 : 1000000000);
    const int w = image.width();
    const int h = image.height();
    const QMargins margins = resolveMargins(parameters, w, h);
    const int L = margins.left(), T = margins.top(), R = margins.right(), B = margins.bottom();
    const int innerW = w - L - R;
    const int innerH = h - T - B;

    int r = 0;
    if (roundPercent && inside)
        r = qRound(std::max(std::min(innerW, innerH), 1) * round / 200.0);
    else if (roundPercent)
        r = qRound(std::min(w, h) * round / 200.0);
    else if (inside)
        r = std::min(qRound(std::max(std::min(innerW, innerH), 1) * 0.5), round);
    else
        r = std::min(qRound(std::min(w, h) * 0.5), round);

    const int outW = inside ? w : w + L + R;
    const int outH = inside ? h : h + T + B;
    if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0)
        return image;
    if (L == 0 && T == 0 && R == 0 && B == 0 && r == 0)
        return image;
    // A canvas larger than any photo the program reads is refused; the photo stays as it is.
    if (quint64(outW) * quint64(outH) > IMG::MaxDecodePixels)
        return image;

    QImage canvas(outW, outH, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return image;
    canvas.fill(0);

    QPainter painter(&canvas);
    CoBrush brush;
    if (parameters.contains(QStringLiteral("backgroundBrush")))
        brush.fromString(parameters.value(QStringLiteral("backgroundBrush")).toString());
    if (brush.opacity() > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::HighQualityAntialiasing);
        painter.setPen(Qt::NoPen);
        QBrush fill = brush.toQBrush(QSizeF(outW, outH), QSizeF());
        // Patterns, textures and gradients are centred on the canvas.
        fill.setTransform(fill.transform() * QTransform::fromTranslate((outW - 1) / 2, (outH - 1) / 2));
        painter.setOpacity(brush.opacity() / 255.0);
        painter.fillRect(canvas.rect(), fill);
        painter.setOpacity(1.0);
    }
    // With a fill painted the composition stays Source: the photo's own pixels, transparent
    // ones included, replace the fill where the photo is drawn.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (inside) {
        const QRectF inner(L, T, innerW, innerH);
        if (r >= 1) {
            QPainterPath path;
            path.addRoundedRect(inner, r, r, Qt::AbsoluteSize);
            painter.setClipPath(path, Qt::ReplaceClip);
        } else {
            painter.setClipRect(inner, Qt::ReplaceClip);
        }
        painter.drawImage(QRect(0, 0, w, h), image);
    } else {
        const QRect target(L, T, w, h);
        if (r >= 1) {
            QPainterPath path;
            path.addRoundedRect(QRectF(target), r, r, Qt::AbsoluteSize);
            painter.setClipPath(path, Qt::ReplaceClip);
        }
        painter.drawImage(target, image);
    }
    painter.end();
    return canvas;
}
