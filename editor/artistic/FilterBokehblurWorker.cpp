/*
 * Computes a lens-like blur by convolving the photo, tile by tile, with a drawn aperture through
 * an FFT. process() takes the tile size from tiling(), lets makeBokehMask() draw the aperture on
 * one such tile, scales it to a sum of 1 and transforms it in place. The optional steps come
 * before the tile pass in a fixed order: reduction, dilation, bloom. Kernels receive the mask, the
 * FFT object and the lights as raw pointers to locals of process(), so these must stay alive and
 * unmoved until the last kernel run returns.
 */
#include "editor/artistic/FilterBokehblurWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"
#include "editor/kernels/BokehFft.h"
#include "imageworker/ImagePointer.h"

#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString RadiusKey = QStringLiteral("radius");

// A stored number inside [low, high], to the nearest integer; what is no number reads as 0.
int storedInt(const QVariant& value, int low, int high)
{
    bool ok = false;
    double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        v = 0;
    // Clamping comes before rounding, so a huge stored number cannot overflow the conversion to
    // int.
    return int(std::lround(std::clamp(v, double(low), double(high))));
}

// The smallest power of two that is not below n: 300 gives 512, 256 stays 256, and 1 or less gives
// 1.
int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

// A corner at the angle (degrees, clockwise from straight up) and distance from the centre.
QPointF corner(double cx, double cy, double r, double degrees)
{
    const double phi = radians(degrees);
    return QPointF(cx + r * std::sin(phi), cy - r * std::cos(phi));
}

QPolygonF polygon(double cx, double cy, double r, int corners, double rotation)
{
    // The loop runs one step past the last corner, so the outline ends on its first point.
    QPolygonF outline;
    for (int i = 0; i <= corners; ++i)
        outline << corner(cx, cy, r, 360.0 / corners * i + rotation);
    return outline;
}

// Alternates outer tips with inner corners at about 0.437 r, 36 degrees further on. The sixth
// round repeats the first pair and so closes the outline.
QPolygonF star(double cx, double cy, double r, double rotation)
{
    const double inner = std::sqrt(2.0) * std::sin(radians(18.0)) * r;
    QPolygonF outline;
    for (int i = 0; i <= 5; ++i) {
        outline << corner(cx, cy, r, 72.0 * i + rotation - 36.0);
        outline << corner(cx, cy, inner, 72.0 * i + rotation);
    }
    return outline;
}

// Two arcs form the top and an arc cosine curve the lower part. With r = 100, h is 50: the lobes
// peak 100 above the centre, the notch lies 50 above it, and the tip reaches about 107 below it, a
// little past r.
QPolygonF heart(double cx, double cy, double r)
{
    const double h = r / 2;
    QPolygonF outline;
    // Steps of 0.01 counted, not summed, so both edges meet at ±2 exactly.
    for (int k = 0; k <= 400; ++k) {
        const double f = -2.0 + 0.01 * k;
        const double u = std::fabs(f) - 1.0;
        // Rounding can push 1 - u * u just below 0 at the ends, where the square root would give
        // NaN; hence the lower bound.
        outline << QPointF(cx + h * f, cy + h * (-std::sqrt(std::max(0.0, 1.0 - u * u)) - 1.0));
    }
    for (int k = 0; k <= 400; ++k) {
        const double f = 2.0 - 0.01 * k;
        const double c = std::clamp(1.0 - std::fabs(f), -1.0, 1.0);
        outline << QPointF(cx + h * f, cy + h * (M_PI - std::acos(c) - 1.0));
    }
    outline << outline.first();
    return outline;
}

// Rises from 128 at the centre to 255 at the rim: an aperture brightest at its edge.
QRadialGradient rimGradient(double cx, double cy, double r, int shape)
{
    QRadialGradient gradient(QPointF(cx, cy), r);
    auto stop = [&](double at, int grey) { gradient.setColorAt(at, QColor(grey, grey, grey)); };
    stop(0, 128);
    // The stops decide how fast the weight grows outwards. Halfway to the rim a circle has grey
    // 145, while a star or heart, on the straight run from 128 to 188 at 0.6, already has 178.
    switch (shape) {
    case FilterBokehblurWorker::Pentagon:
    case FilterBokehblurWorker::Octagon:
        stop(0.5, 145);
        stop(0.8, 188);
        break;
    case FilterBokehblurWorker::Circle:
        stop(0.5, 145);
        stop(0.9, 188);
        break;
    default:
        stop(0.6, 188);
        break;
    }
    // The gradient's default spread pads, so what is drawn beyond r, such as the heart's tip,
    // keeps 255.
    stop(1, 255);
    return gradient;
}

// The hard pentagon: corner radius r, sharp edges.
double hardPentagon(std::vector<float>& mask, int angle, int radius, int w, int h)
{
    const double r = radius;
    const double c36 = std::cos(radians(36.0));
    double sum = 0;
    for (int i = 0; i < h; ++i) {
        const double y = i - h / 2;
        for (int j = 0; j < w; ++j) {
            const double x = j - w / 2;
            const double d2 = x * x + y * y;
            if (d2 >= r * r)
                continue;
            // Folds the direction into one 72 degree sector, with a corner at 0 and the middle of
            // a side at 36. fmod keeps the sign, so a negative angle needs the lift below.
            double phi = std::fmod(std::atan2(y, x) * 180.0 / M_PI + (angle + 180.0), 72.0);
            if (phi < 0)
                phi += 72.0;
            // Stretches the distance by the direction within the sector. For r = 10 the shape
            // reaches 10 towards a corner (factor 1) but only about 8.09 towards the middle of a
            // side (factor 1.236).
            if (r > std::sqrt(d2) * std::cos(radians(phi - 36.0)) / c36) {
                mask[size_t(i) * size_t(w) + size_t(j)] = 1.0f;
                sum += 1.0;
            }
        }
    }
    return sum;
}

} // namespace

FilterBokehblurWorker::FilterBokehblurWorker()
{
    auto* preset = new FilterWorkerPreset;
    // The level values serve as radii in presetProperty(): level 1 is 2, level 4 is 7 and level 7
    // is 12.
    for (int n = 1; n <= 7; ++n)
        preset->addLevel(int(std::lround(1.7 * n)), QString::number(n));
    preset->setDefaultLevel(2);
    setPreset(preset);
}

int FilterBokehblurWorker::shapeId(const QString& name)
{
    static const std::pair<const char*, int> names[] = {
        {"pentagon", Pentagon}, {"octagon", Octagon}, {"circle", Circle},
        {"star", Star},         {"heart", Heart},     {"normal", Normal},
    };
    // The comparison is case-sensitive, so "Circle" ends up as a pentagon, as does a missing name.
    for (const auto& entry : names)
        if (name == QLatin1String(entry.first))
            return entry.second;
    return Pentagon;
}

FilterBokehblurWorker::Tiling FilterBokehblurWorker::tiling(const QSize& working, int radius)
{
    Tiling t;
    t.radius = std::clamp(radius, 0, MaximumRadius);
    const int R = t.radius;
    // Each cap exceeds twice the largest radius it serves, so an inner part remains: 128 - 62 = 66
    // for radius 31, 256 - 254 = 2 for 127, 1024 - 512 = 512 for 256. The caps are powers of two
    // themselves, so rounding up never passes them.
    const int cap = R >= 128 ? 1024 : (R >= 32 ? 256 : 128);
    t.tile = QSize(nextPowerOfTwo(std::min(working.width() + 2 * R, cap)),
                   nextPowerOfTwo(std::min(working.height() + 2 * R, cap)));
    const int innerW = t.tile.width() - 2 * R, innerH = t.tile.height() - 2 * R;
    // Tiles start at −R and move on by their inner part until they pass the picture.
    if (innerW > 0 && innerH > 0 && working.width() > 0 && working.height() > 0) {
        // Rounds (width + R) / innerW up. A width of 1000 with radius 10 has tiles of 128 and
        // inner parts of 108, so 1010 / 108 makes 10 columns. An empty picture keeps 0 columns and
        // rows.
        t.columns = int((qint64(working.width()) + R + innerW - 1) / innerW);
        t.rows = int((qint64(working.height()) + R + innerH - 1) / innerH);
    }
    return t;
}

double FilterBokehblurWorker::makeBokehMask(int shape, std::vector<float>& mask, int angle, int radius,
                                            int tileWidth, int tileHeight)
{
    const size_t area = size_t(std::max(0, tileWidth)) * size_t(std::max(0, tileHeight));
    mask.assign(2 * area, 0.0f);
    if (area == 0)
        return 0;
    if (shape == Normal)
        return hardPentagon(mask, angle, radius, tileWidth, tileHeight);

    // Integer halves put the centre on a whole pixel, the same one process() uses for its
    // single-pixel mask.
    const double cx = tileWidth / 2, cy = tileHeight / 2, r = radius;
    QImage grey(tileWidth, tileHeight, QImage::Format_Grayscale8);
    if (grey.isNull())
        return 0;
    grey.fill(0);
    {
        // The block ends the painter before the pixels are read back.
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(rimGradient(cx, cy, r, shape));
        switch (shape) {
        case Octagon:
            painter.drawPolygon(polygon(cx, cy, r, 8, angle));
            break;
        case Circle:
            painter.drawEllipse(QPointF(cx, cy), r, r);
            break;
        case Star:
            // The added 36 cancels the offset inside star(), so at angle 0 a tip points straight
            // up.
            painter.drawPolygon(star(cx, cy, r, angle + 36.0));
            break;
        case Heart:
            painter.drawPolygon(heart(cx, cy, r));
            break;
        default:
            // At angle 0 the corners lie at -36, 36, 108, 180 and 252 degrees: a flat side on top
            // and a corner at the bottom.
            painter.drawPolygon(polygon(cx, cy, r, 5, angle - 36.0));
            break;
        }
    }
    double sum = 0;
    for (int i = 0; i < tileHeight; ++i) {
        const uchar* line = grey.constScanLine(i);
        float* out = mask.data() + size_t(i) * size_t(tileWidth);
        for (int j = 0; j < tileWidth; ++j) {
            out[j] = float(line[j]) / 255.0f;
            sum += out[j];
        }
    }
    return sum;
}

ActionProperty FilterBokehblurWorker::presetProperty()
{
    qint64 value = preset() ? preset()->currentValue() : 0;
    const QSize size = imageSize();
    const qint64 shorter = std::min(size.width(), size.height());
    // Presets are meant for a shorter side of up to 960 and grow with larger photos: 7 on a
    // shorter side of 2880 becomes 21. The result is at least 1, also without a preset.
    if (shorter >= 960)
        value = value * shorter / 960;
    ActionProperty property;
    property[RadiusKey] = int(std::max<qint64>(value, 1));
    return property;
}

QImage FilterBokehblurWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    const QImage source = premultipliedArgb(image);
    if (source.isNull())
        return QImage();

    const int radius = storedInt(parameters.value(RadiusKey), 0, MaximumRadius);
    const int shape = shapeId(parameters.value(QStringLiteral("bokehtype")).toString());
    const int angle = storedInt(parameters.value(QStringLiteral("angle")), 0, 360);
    const int dilate = storedInt(parameters.value(QStringLiteral("dilate")), 0, 100);
    const int bloom = storedInt(parameters.value(QStringLiteral("bloom")), 0, 100);
    const int bloomThreshold = storedInt(parameters.value(QStringLiteral("bloomThreshold")), 0, 100);
    // A bloom of 1 to 100 maps to a factor from 1.02 to 3, so 0 is free to mean that the bloom
    // pass is skipped.
    const float bloomFactor = bloom != 0 ? 2.0f * float(bloom) / 100.0f + 1.0f : 0.0f;
    // Runs from 255 at setting 0 down to 127 at 100; 50 gives 191.
    const float threshold = 255.0f - float(bloomThreshold) * 128.0f / 100.0f;
    int from = progressFrom;
    int end = progressTo;

    // Large photos may be worked on at a shorter side of 960 and scaled back at the end.
    QImage working = source;
    const bool reduced = std::min(source.width(), source.height()) > 960 &&
                         parameters.value(QStringLiteral("usescale")).toBool();
    if (reduced) {
        // With a range of 0 to 100, scaling down takes 0 to 10 and scaling back 90 to 100; the
        // blur shares what lies between.
        const int s = int((progressTo - progressFrom) * 0.1);
        working = scaleDownForProcessing(source, from, from + s);
        if (working.isNull())
            return QImage();
        from += s;
        end = progressTo - s;
    }

    QImage output(working.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return QImage();
    output.fill(0);
    const Tiling t = tiling(working.size(), radius);
    const int tw = t.tile.width(), th = t.tile.height();
    // Sized for the longer side because tiles need not be square: a 1000 x 20 picture with radius
    // 10 gets tiles of 128 x 64.
    const BokehFft fft(std::max(tw, th));

    std::vector<float> mask;
    double sum = makeBokehMask(shape, mask, angle, radius, tw, th);
    const size_t area = size_t(tw) * size_t(th);

    // Must come before the mask is normalised and transformed, while its values are still 0 to 1.
    // The picture returned has the size of a tile, not of the photo.
    if (parameters.value(QStringLiteral("viewmask")).toBool()) {
        QImage view(tw, th, QImage::Format_ARGB32_Premultiplied);
        if (view.isNull())
            return QImage();
        for (int i = 0; i < th; ++i) {
            auto* line = reinterpret_cast<quint32*>(view.scanLine(i));
            for (int j = 0; j < tw; ++j) {
                const float v = mask[size_t(i) * size_t(tw) + size_t(j)];
                const quint32 g = quint32(std::min(255L, std::lround(v * 255.0f)));
                line[j] = 0xff000000u | (g << 16) | (g << 8) | g;
            }
        }
        return view;
    }
    if (isCanceled())
        return source.copy();

    // An aperture that covers no pixel (radius 0) keeps every pixel where it is.
    if (!(sum > 0) || !std::isfinite(sum)) {
        std::fill(mask.begin(), mask.end(), 0.0f);
        mask[size_t(th / 2) * size_t(tw) + size_t(tw / 2)] = 1.0f;
        sum = 1.0;
    }
    // Weights that add up to 1 keep the overall brightness; without the division the blur would
    // brighten by the aperture's area. After the transform mask no longer holds the aperture but
    // its spectrum, in two planes.
    const float energy = float(sum);
    for (size_t k = 0; k < area; ++k)
        mask[k] /= energy;
    fft.transform2D(mask.data(), mask.data() + area, tw, th, true);

    const int d = int((end - from) * 0.1);
    QImage current = working;
    if (dilate != 0) {
        // Dilation grows with the radius: dilate 50 at radius 20 gives k = 30 and a kernel size of
        // 4.0. Small products such as 1 at radius 20 truncate to 0 and skip the step.
        const int k = int(std::min(dilate * radius * 3.0 / 100, 100.0));
        if (k != 0 && !isCanceled()) {
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("DilateFloat");
            request.setImages(working, output);
            runKernelRows(&request, {{QStringLiteral("kernelSize"), float(k + 10) / 10.0f}}, true, from, from + d);
            // Later passes read current while output is their target, so the dilated picture needs
            // pixels of its own.
            current = output.copy();
            from += d;
        }
    }

    // "orgImage" stays the picture before dilation, even when current is the dilated one.
    QVariantMap band{{QStringLiteral("radius"), radius},
                     {QStringLiteral("orgImage"), pointerVariant(working.constBits())},
                     {QStringLiteral("bloom"), bloomFactor},
                     {QStringLiteral("bloomThreshold"), threshold},
                     {QStringLiteral("lights"), pointerVariant(nullptr)}};
    // Declared outside the block because the tile pass below still receives the pointer; without
    // bloom that pointer stays null.
    std::vector<quint32> lights;
    if (!isCanceled() && bloomFactor != 0.0f) {
        lights.assign(size_t(working.width()) * size_t(working.height()), 0u);
        band.insert(QStringLiteral("lights"), pointerVariant(lights.data()));
        band.insert(QStringLiteral("mode"), 1);
        const int next = from + int((end - from) * 0.3);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("BokehBlur");
        request.setImages(current, output);
        runKernelRows(&request, band, true, from, next);
        from = next;
    }

    if (!isCanceled()) {
        band.insert(QStringLiteral("mode"), 0);
        band.insert(QStringLiteral("xcount"), t.columns);
        band.insert(QStringLiteral("ycount"), t.rows);
        band.insert(QStringLiteral("tileWidth"), tw);
        band.insert(QStringLiteral("tileHeight"), th);
        band.insert(QStringLiteral("fft"), pointerVariant(&fft));
        band.insert(QStringLiteral("mask"), pointerVariant(mask.data()));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("BokehBlur");
        request.setImages(current, output);
        // One work item per tile here, whereas the bloom pass is split by rows.
        runKernelN(&request, band, t.columns * t.rows, from, end);
    }

    // A cancelled run skips this step and returns output at the working size.
    if (reduced && !isCanceled()) {
        QImage restored(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (restored.isNull())
            return QImage();
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Scale");
        request.setImages(output, restored);
        runKernelRows(&request, QVariantMap(), false, end, progressTo);
        return restored;
    }
    return output;
}
