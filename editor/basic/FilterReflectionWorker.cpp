/*
 * Paints the photo and its faded mirror image on one taller canvas, then warps that canvas as a
 * whole if refPerspective is set. Photo and reflection therefore tilt together. The background is
 * laid under the finished picture last, so it stays flat. A reflection depth of 0 returns the
 * premultiplied source before the tilt or background is considered.
 */
#include "editor/basic/FilterReflectionWorker.h"

#include "common/math/RoundToInt.h"
#include "editor/kernels/FilterPerspectiveEngine.h"
#include "editor/render/PaintBackgroundBrush.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Stored values are outside input: a number that is not finite reads as 0.
double finiteValue(const QVariantMap& parameters, const char* key)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    return std::isfinite(v) ? v : 0.0;
}

void layBackgroundUnder(FilterWorker* worker, QImage* image, const QVariantMap& parameters)
{
    QImage background(image->size(), QImage::Format_ARGB32_Premultiplied);
    if (background.isNull())
        return;
    paintBackgroundBrush(worker, &background, parameters, background.rect());
    QPainter painter(image);
    // Paints only where the image is transparent or partly so. The picture must therefore be
    // complete before this call.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.drawImage(0, 0, background);
}

} // namespace

FilterReflectionWorker::FilterReflectionWorker() = default;

QImage FilterReflectionWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                       int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int W = source.width(), H = source.height();
    const double size = finiteValue(parameters, "refSize");
    const double slope = finiteValue(parameters, "refSlope");
    const double tilt = finiteValue(parameters, "refPerspective");
    // Keeps the slope within 1 to 2, which makes the opacity at the photo's edge run from 1 down
    // to 0.5. A slope of 1.5 gives 0.75, an alpha of 191.
    const double t = slope > 2 ? 2.0 : (slope > 1 ? slope : 1.0);
    const int p = progressFrom;
    // Painting takes five steps of s. Over a range of 0 to 100 they fill it without a tilt. With
    // one they end at 25 and leave the rest to the kernel.
    const int s = tilt != 0 ? int((progressTo - progressFrom) * 0.05) : int((progressTo - progressFrom) * 0.2);
    // Limited in doubles first, so the rounding never leaves the int range.
    const int D = std::clamp(roundToInt(std::clamp(H * size, -1.0, double(H) + 1.0)), 0, H);
    if (D == 0)
        return source;

    QImage canvas(W, H + D, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return source;
    canvas.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the canvas is read by the kernel or opened
        // by the painter in layBackgroundUnder.
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        setProgress(p + s);
        painter.drawImage(QRect(0, 0, W, H), source);
        setProgress(p + 2 * s);

        // Mirror about the photo's bottom edge: a drawing at y lands at 2H - y.
        painter.save();
        painter.scale(1, -1);
        painter.translate(0, -2.0 * H);
        // These are coordinates before mirroring: with H = 800 and D = 200, the rows 600 to 800
        // land on 1000 to 800.
        QLinearGradient ramp(QPointF(0, H - D), QPointF(0, H));
        const double start = 1 - (t - 1) * 0.5;
        for (int i = 0; i <= 200; ++i) {
            // A quarter-sine ramp: transparent at the far end, the level's opacity at the edge.
            const int alpha = int(start * 255 * std::sin(i / 200.0 * Pi / 2));
            ramp.setColorAt(i / 200.0, QColor(255, 255, 255, alpha));
        }
        painter.fillRect(QRectF(0, H - D, W, D), ramp);
        setProgress(p + 3 * s);
        // Replaces the white of the ramp with the photo's colours and keeps the ramp's alpha. The
        // mirrored copy covers only rows from H down, so the upright photo is untouched.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawImage(QRect(0, 0, W, H), source);
        painter.restore();
        setProgress(p + 4 * s);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        setProgress(p + 5 * s);
    }

    if (tilt == 0) {
        layBackgroundUnder(this, &canvas, parameters);
        return canvas;
    }

    FilterPerspectiveEngine engine;
    engine.setBorderMode(0);
    engine.setFillColor(0);
    engine.setRect(QRect(0, 0, W, H + D));
    // A negative tilt shortens the left edge, a positive one the right. With W = 1000, Hc = 1000
    // and tilt 0.5, the width becomes 707 and the shorter edge loses J = 146 at each end.
    const double c = std::cos(tilt * Pi / 2);
    const double Wc = W * c, Hc = H + D;
    const double J = (1 - c) * Hc * 0.5;
    if (tilt < 0)
        engine.setQuad(QPointF(0, J), QPointF(Wc, 0), QPointF(Wc, Hc), QPointF(0, Hc - J), true);
    else
        engine.setQuad(QPointF(0, 0), QPointF(Wc, J), QPointF(Wc, Hc - J), QPointF(0, Hc), true);
    const QRect bounds = engine.boundingRect();
    QImage tilted(std::max(1, bounds.width()), std::max(1, bounds.height()), QImage::Format_ARGB32_Premultiplied);
    if (tilted.isNull())
        return source;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Transform");
    request.setImages(canvas, tilted);
    runKernelRows(&request, {{QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(&engine))}}, false,
                  p + 5 * s, progressTo);
    // Also fills the corners that the warp has left uncovered.
    layBackgroundUnder(this, &tilted, parameters);
    return tilted;
}
