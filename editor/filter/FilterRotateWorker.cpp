/*
 * Turns a picture in one of two ways, both painting the background first and then running a kernel
 * over it. Whole quarter turns go to "Rotate90x", which needs just the angle. Other angles go to
 * "Rotate", for which process works out the turned bounding box, the result size and the offsets
 * between the two pixel grids.
 */
#include "editor/filter/FilterRotateWorker.h"

#include "common/pickers/CoBrush.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The quarter turn of a whole-number angle (0..359), or -1 for a fractional or unusable angle.
int wholeTurn(double angle)
{
    if (!std::isfinite(angle) || std::floor(angle) != angle)
        return -1;
    // fmod keeps the sign, so negative angles are shifted up: -90 becomes 270, while 450 becomes
    // 90. Other whole angles such as 45 come back as they are, and the caller picks out the four
    // quarter turns.
    int r = int(std::fmod(angle, 360.0));
    if (r < 0)
        r += 360;
    return r;
}

} // namespace

FilterRotateWorker::FilterRotateWorker() = default;

void FilterRotateWorker::fillBackground(QImage& image, const QVariantMap& parameters)
{
    CoBrush brush;
    if (parameters.contains(QStringLiteral("backgroundBrush")))
        brush.fromString(parameters.value(QStringLiteral("backgroundBrush")).toString());
    image.fill(0);
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QBrush fill = brush.toQBrush(QSizeF(image.size()), QSizeF());
    const QPoint centre = image.rect().center();
    // The brush's own transform applies first, then the shift that moves its origin to the
    // picture's centre, (50, 25) for 101 x 51.
    fill.setTransform(fill.transform() * QTransform::fromTranslate(centre.x(), centre.y()));
    painter.setBrush(fill);
    // Source mode at partial opacity mixes the brush with what is already there, so this counts on
    // the image having been cleared to transparent above.
    painter.setOpacity(brush.opacity() / 255.0);
    painter.drawRect(image.rect());
}

QImage FilterRotateWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    double angle = parameters.value(QStringLiteral("angle")).toDouble();
    // An angle that is not a number turns nothing rather than making sizes out of it.
    if (!std::isfinite(angle))
        angle = 0.0;
    const bool keep = parameters.value(QStringLiteral("keepOriginalSize")).toBool();
    const int w = source.width(), h = source.height();

    const int r = wholeTurn(angle);
    if (r == 0 || r == 90 || r == 180 || r == 270) {
        // A quarter turn of 300 x 200 gives 200 x 300. With the size kept, the turned picture
        // leaves 50 pixels uncovered on the left and right, where the background shows.
        const bool across = !keep && (r == 90 || r == 270);
        QImage result(across ? QSize(h, w) : QSize(w, h), QImage::Format_ARGB32_Premultiplied);
        fillBackground(result, parameters);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Rotate90x");
        request.setImages(source, result);
        runKernelRows(&request, {{QStringLiteral("angle"), r}}, false, progressFrom, progressTo);
        return result;
    }

    const double theta = angle * (M_PI / 2.0) / 90.0;
    const double c = std::cos(theta), s = std::sin(theta);
    // Pixel centres lie on whole numbers, so the picture's edges run from -0.5 to w - 0.5 and from
    // -0.5 to h - 0.5.
    double xs[4] = {-0.5, w - 0.5, -0.5, w - 0.5};
    double ys[4] = {-0.5, -0.5, h - 0.5, h - 0.5};
    // With the size kept the corners stay unturned, so the box below comes out as exactly w x h.
    if (!keep) {
        for (int i = 0; i < 4; ++i) {
            // Both old coordinates are saved, since ys[i] still needs the x that the next line
            // overwrites.
            const double x = xs[i], y = ys[i];
            xs[i] = x * c - y * s;
            ys[i] = x * s + y * c;
        }
    }
    const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    // Rounds to the nearest pixel: 200 x 100 turned by 30 degrees spans about 223.2 x 186.6 and
    // gives 223 x 187.
    const int W = std::max(1, int(std::floor(maxX - minX + 0.5)));
    const int H = std::max(1, int(std::floor(maxY - minY + 0.5)));
    QImage result(W, H, QImage::Format_ARGB32_Premultiplied);
    fillBackground(result, parameters);

    QVariantMap band;
    // The first term is the distance from the middle of the result's pixel grid to the middle of
    // the turned box. With the size kept it is 0, leaving minus half the size: a 200-pixel width
    // gives ssx -100 and centerOffsetX 100.
    band.insert(QStringLiteral("ssx"), (maxX + minX - (W - 1)) * 0.5 - (keep ? w * 0.5 : 0.0));
    band.insert(QStringLiteral("ssy"), (maxY + minY - (H - 1)) * 0.5 - (keep ? h * 0.5 : 0.0));
    band.insert(QStringLiteral("cosAngle"), c);
    band.insert(QStringLiteral("sinAngle"), s);
    band.insert(QStringLiteral("centerOffsetX"), keep ? W * 0.5 : 0.0);
    band.insert(QStringLiteral("centerOffsetY"), keep ? H * 0.5 : 0.0);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Rotate");
    request.setImages(source, result);
    runKernelRows(&request, band, false, progressFrom, progressTo);
    return result;
}
