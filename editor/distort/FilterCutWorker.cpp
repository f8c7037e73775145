/*
 * Cuts a band out of an image and closes it up along a drawn outline. The band is rescaled from
 * drawing units to image pixels, then the SVG shape is rendered to a bitmap whose columns are
 * scanned into two edge profiles. Source pixels are tested against these profiles: the first piece
 * is copied in place, the second is moved by one constant shift. Stored doubles pass through
 * finiteOr0 before they are clamped, because std::clamp lets NaN through.
 */
#include "editor/distort/FilterCutWorker.h"

#include "common/graphics/SvgGuard.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/ImageUtil.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <vector>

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

// A shape image larger than this on a side is taken as unreadable rather than allocated.
constexpr double kMaxShapeSide = 32768.0;

} // namespace

FilterCutWorker::FilterCutWorker() = default;

bool FilterCutWorker::isStretchedShape(const QString& filePath)
{
    return filePath.contains(QLatin1String("-s"));
}

bool FilterCutWorker::loadShape(QSvgRenderer& renderer, const QString& filePath)
{
    // A stored path may name a device or a folder: only plain files are read.
    if (!SvgGuard::loadFile(renderer, filePath))
        return false;
    const QRectF viewBox = renderer.viewBoxF();
    // process divides by both sides, so they must be positive; NaN already fails the comparison,
    // and isfinite stops infinity.
    return viewBox.width() > 0 && viewBox.height() > 0 && std::isfinite(viewBox.width())
           && std::isfinite(viewBox.height());
}

QPair<double, double> FilterCutWorker::bandRange(const QImage& image, const QVariantMap& parameters)
{
    const double W = image.width();
    const double H = image.height();
    const QRect org = parameters.value(QStringLiteral("orgRect")).toRect();
    const QVariantMap band = parameters.value(QStringLiteral("parameters")).toMap();
    const QPointF center = band.value(QStringLiteral("center")).toPointF();
    const bool horizontal = parameters.value(QStringLiteral("type")).toInt() == 1;

    // An empty drawing rectangle gives no scale; the band then reads as empty at the top.
    const double extent = horizontal ? H : W;
    const int orgSide = horizontal ? org.height() : org.width();
    const double factor = orgSide > 0 ? extent / orgSide : 0.0;
    const double c = finiteOr0(horizontal ? center.y() : center.x());
    const double upper = readDouble(band, horizontal ? "bottomPoint" : "rightPoint");
    const double lower = readDouble(band, horizontal ? "topPoint" : "leftPoint");

    // The points are offsets subtracted from the centre, so the larger one gives the start. With H
    // 1000, an orgRect height of 500, centre y 200, bottomPoint 50 and topPoint -50, the factor is
    // 2 and the band is 300 to 500.
    const double start = std::clamp(finiteOr0((c - upper) * factor), 0.0, extent);
    // Crossed points collapse to an empty band at start, so the width g in process is never
    // negative.
    const double end = std::max(start, std::min(extent, finiteOr0((c - lower) * factor)));
    return qMakePair(start, end);
}

QImage FilterCutWorker::process(const QImage& image, const QVariantMap& parameters, int, int)
{
    const QImage source = premultipliedArgb(image);
    const int W = source.width();
    const int H = source.height();
    const bool horizontal = parameters.value(QStringLiteral("type")).toInt() == 1;

    const QPair<double, double> range = bandRange(source, parameters);
    const double start = range.first;
    const double end = range.second;
    const double g = end - start;

    const QString path = parameters.value(QStringLiteral("path")).toString();
    const double distance = std::clamp(readDouble(parameters, "distance"), 0.0, 100.0);
    // A missing scale reads as 0 and so becomes 50.
    const double scale = std::clamp(readDouble(parameters, "scale"), 50.0, 200.0);
    const double baseline = std::clamp(readDouble(parameters, "baseline"), -1.0e6, 1.0e6);

    QImage shape;
    double l = 1.0;
    double d = distance;
    if (!path.isEmpty()) {
        // Shape size and gap follow the shorter side: at 720 pixels and scale 100, one view box
        // unit is one pixel.
        const double m = std::min(W, H) / 720.0;
        QSvgRenderer renderer;
        if (loadShape(renderer, path)) {
            const QRectF viewBox = renderer.viewBoxF();
            const double vw = viewBox.width();
            const double vh = viewBox.height();
            double s = m * scale / 100.0;
            if (isStretchedShape(path))
                s = (horizontal ? W : H) / vw;
            const double swF = std::round(vw * s);
            const double shF = std::round(vh * s);
            // Checked while still double, since converting an out-of-range double to int is
            // undefined.
            if (swF >= 1 && shF >= 1 && swF <= kMaxShapeSide && shF <= kMaxShapeSide) {
                const int sw = int(swF);
                const int sh = int(shF);
                shape = QImage(sw, sh, QImage::Format_ARGB32_Premultiplied);
                if (!shape.isNull()) {
                    shape.fill(0);
                    QPainter painter(&shape);
                    const QRect target(0, 0, sw, sh);
                    painter.setClipRect(target);
                    renderer.render(&painter, QRectF(target));
                    painter.end();
                    // Pixels per view box unit after rounding; it brings baseline to the rendered
                    // size.
                    l = sh / vh;
                }
            }
        }
        // With a shape, distance is a percentage of half the shorter side: 1080 pixels and
        // distance 10 give 54. Without one it is taken as pixels.
        d = m * 360.0 * distance / 100.0;
    }

    const double across = horizontal ? H : W;
    // Height 1000, band 200 and gap 54 give 854; the floor of 1 keeps the size valid when the band
    // takes everything.
    const int outAcross = std::max(1, int(std::trunc(across - g + d)));
    QImage result(horizontal ? QSize(W, outAcross) : QSize(outAcross, H), QImage::Format_ARGB32_Premultiplied);
    FilterRotateWorker::fillBackground(result, parameters);
    // A null shape has width 0, which the modulo by sw below could not take.
    if (result.isNull() || shape.isNull() || source.isNull())
        return result;

    // Edge profiles: the last row of the first piece and the first row of the second piece at
    // each position along the cut.
    const int sw = shape.width();
    const int sh = shape.height();
    std::vector<float> first(size_t(sw), 0.0f);
    std::vector<float> second(size_t(sw), 0.0f);
    for (int x = 0; x < sw; ++x) {
        for (int y = 0; y < sh; ++y) {
            // Transparent pixels count too, as their premultiplied red is 0.
            if (qRed(reinterpret_cast<const QRgb*>(shape.constScanLine(y))[x]) == 0) {
                // Shape height 100, first hit at y 30, start 300 and baseline 0 give 279, so rows
                // 0 to 279 are kept.
                first[size_t(x)] = float(y - sh / 2.0 + start + baseline * l - 1.0);
                break;
            }
        }
        for (int y = sh - 1; y >= 0; --y) {
            if (qRed(reinterpret_cast<const QRgb*>(shape.constScanLine(y))[x]) == 0) {
                second[size_t(x)] = float(y - sh / 2.0 + end - baseline * l + 1.0);
                break;
            }
        }
    }

    // Bounds the scan: the first piece reaches less than 25 pixels past start, whatever its
    // profile says.
    const int firstEnd = int(std::min(across, std::trunc(start + 25.0)));
    const int secondStart = int(std::max(0.0, std::trunc(end - 25.0)));
    // With band 200 and gap 54 this is -146, so source row 521 lands on row 375.
    const double shift = -g + d;
    if (horizontal) {
        for (int y = 0; y < firstEnd; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < W; ++x)
                if (first[size_t(x % sw)] >= y)
                    out[x] = in[x];
        }
        // Runs after the first piece, so where both reach the same output pixel the second one
        // wins.
        for (int y = secondStart; y < H; ++y) {
            const int to = int(std::trunc(y + shift));
            if (to < 0 || to >= outAcross)
                continue;
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(to));
            for (int x = 0; x < W; ++x)
                if (y >= second[size_t(x % sw)])
                    out[x] = in[x];
        }
    } else {
        for (int y = 0; y < H; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
            // For a vertical cut the profile runs down the image, so one entry serves the whole
            // row.
            const float edge1 = first[size_t(y % sw)];
            const float edge2 = second[size_t(y % sw)];
            for (int x = 0; x < firstEnd; ++x)
                if (edge1 >= x)
                    out[x] = in[x];
            for (int x = secondStart; x < W; ++x) {
                if (!(x >= edge2))
                    continue;
                const int to = int(std::trunc(x + shift));
                if (to >= 0 && to < outAcross)
                    out[to] = in[x];
            }
        }
    }
    return result;
}
