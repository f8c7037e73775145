/*
 * Builds a quadrilateral from the source's four corners and has the "Transform" kernel warp the
 * picture into it. The stages run in a fixed order: margin, tilt by perspectiveX, tilt by
 * perspectiveY, rotation, crop window, warp, refit to the source's frame, background. Each corner
 * stage moves the points left by the stage before, so swapping two of them changes the result.
 * When an intermediate image cannot be allocated, the premultiplied source comes back without any
 * effect.
 */
#include "editor/basic/FilterPerspectiveWorker.h"

#include "editor/basic/ComposeOverBackgroundBrush.h"
#include "editor/kernels/FilterPerspectiveEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Stored values are outside input: a number that is not finite reads as 0.
double finiteValue(const QVariantMap& parameters, const char* key)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    return std::isfinite(v) ? v : 0.0;
}

// Truncation toward zero that stays defined for values an int cannot hold.
int truncated(double v)
{
    return std::isfinite(v) ? int(std::clamp(v, -2147483647.0, 2147483647.0)) : 0;
}

QImage withBackground(const QImage& image, const QVariantMap& parameters)
{
    // Without a brush the margin and the areas the warp uncovers stay transparent.
    if (!parameters.contains(QStringLiteral("backgroundBrush")))
        return image;
    return composeOverBackgroundBrush(image, parameters);
}

constexpr QPainter::RenderHints SmoothHints =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

} // namespace

FilterPerspectiveWorker::FilterPerspectiveWorker() = default;

QImage FilterPerspectiveWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                        int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int W = source.width(), H = source.height();
    const double px = finiteValue(parameters, "perspectiveX");
    const double py = finiteValue(parameters, "perspectiveY");
    const double angle = finiteValue(parameters, "angle");
    const double size = finiteValue(parameters, "size");
    const int cornerRule = parameters.value(QStringLiteral("p_mode")).toInt();
    const bool crop = parameters.value(QStringLiteral("crop")).toBool();
    const bool keepSize = parameters.value(QStringLiteral("keepOriginalSize")).toBool();

    // Limited in doubles first, so the rounding never leaves the int range.
    const int m = int(std::clamp(H * size + 0.5, 0.0, double(H)));
    QImage working = source;
    if (m > 0) {
        // Both axes grow by the same m, taken from the height, so the border is equally wide all
        // round. A 1000 x 800 photo with size 0.1 gives m = 80, a 1080 x 880 canvas and the photo
        // at (40, 40).
        working = QImage(W + m, H + m, QImage::Format_ARGB32_Premultiplied);
        if (working.isNull())
            return source;
        working.fill(Qt::transparent);
        QPainter painter(&working);
        painter.setRenderHints(SmoothHints);
        painter.drawImage(QRect(m / 2, m / 2, W, H), source);
    }
    // With no tilt and no rotation, crop and keepOriginalSize have no effect. Past this point at
    // least one stage below sets the quad, which the engine needs before its bounding rectangle is
    // read.
    if (px == 0 && py == 0 && angle == 0)
        return withBackground(working, parameters);

    FilterPerspectiveEngine engine;
    engine.setBorderMode(0);
    engine.setFillColor(0);
    engine.setRect(QRect(0, 0, working.width(), working.height()));
    // The corners follow the source's size, so a margin is squeezed in with the picture.
    QPointF tl(0, 0), tr(W, 0), br(W, H), bl(0, H);
    auto setQuad = [&]() { engine.setQuad(tl, tr, br, bl, true); };
    if (cornerRule == 0) {
        if (px != 0) {
            // Cosine ignores the sign of px, so the sign only chooses which side edge gets
            // shorter. For 1000 x 800 and px = 0.5, c is about 0.707: the right edge moves to x =
            // 707 and shrinks by j = 117 at its top and bottom.
            const double c = std::cos(px * Pi / 2);
            tr.setX(W * c);
            br.setX(W * c);
            const double j = (1 - c) * H * 0.5;
            if (px < 0) {
                tl.setY(j);
                bl.setY(H - j);
            } else {
                tr.setY(j);
                br.setY(H - j);
            }
            setQuad();
        }
        if (py != 0) {
            // Scales the corners as the first tilt left them, and takes the width from tr.x for
            // the same reason. A negative py shortens the top edge, a positive one the bottom
            // edge.
            const double f = std::cos(py * Pi / 2);
            br.setY(br.y() * f);
            bl.setY(bl.y() * f);
            const int wi = truncated(tr.x());
            const double k = (1 - f) * wi * 0.5;
            if (py < 0) {
                tl.setX(k);
                tr.setX(wi - k);
                br.setX(wi);
                bl.setX(0);
            } else {
                tr.setX(wi);
                br.setX(wi - k);
                bl.setX(k);
            }
            setQuad();
        }
    } else {
        if (px != 0) {
            // Here the sine keeps the sign of px. For a negative px, subtracting W * s moves the
            // right edge outwards and H * s lifts its top above 0. For a positive px the left edge
            // grows instead, and the right edge moves out at its old height.
            const double s = std::sin(px * Pi / 2);
            if (px < 0) {
                tr = QPointF(W - W * s, H * s);
                br = QPointF(W - W * s, H - H * s);
            } else {
                tl.setY(-H * s);
                tr.setX(W + W * s);
                br.setX(W + W * s);
                bl.setY(H + H * s);
            }
            setQuad();
        }
        if (py != 0) {
            const double s = std::sin(py * Pi / 2);
            // For a negative py both a and b are negative, so the bottom edge widens and moves
            // down. For a positive py the top edge widens, and the bottom edge still moves down by
            // b.
            const double a = W * s, b = H * s;
            const int yR = truncated(br.y()), yL = truncated(bl.y());
            if (py < 0) {
                bl = QPointF(bl.x() + a, yL - b);
                br = QPointF(br.x() - a, yR - b);
            } else {
                tl.setX(tl.x() - a);
                tr.setX(tr.x() + a);
                bl.setY(yL + b);
                br.setY(yR + b);
            }
            setQuad();
        }
    }
    if (angle != 0) {
        // Degrees to radians. With y pointing down, a positive angle turns clockwise: 90 takes the
        // corner (1000, 0) to (0, 1000). Corners can become negative, which is why the crop
        // offsets are measured from the smallest coordinate.
        const double r = angle * 0.017453292519943295;
        const double c = std::cos(r), s = std::sin(r);
        for (QPointF* p : {&tl, &tr, &br, &bl})
            *p = QPointF(p->x() * c - p->y() * s, p->x() * s + p->y() * c);
        setQuad();
    }

    const QRect box = engine.boundingRect();
    int width = std::max(1, box.width()), height = std::max(1, box.height());
    // The kernel receives the engine as a bare address, so the engine must stay alive until the
    // run has ended.
    QVariantMap band{{QStringLiteral("engine"), QVariant::fromValue(static_cast<void*>(&engine))}};
    if (crop) {
        // In the px = 0.5 example, x sorts to 0, 0, 707, 707 and y to 0, 117, 682, 800. The window
        // then starts at offset (0, 117) and measures 707 x 565.
        std::array<int, 4> xs{truncated(tl.x()), truncated(tr.x()), truncated(br.x()), truncated(bl.x())};
        std::array<int, 4> ys{truncated(tl.y()), truncated(tr.y()), truncated(br.y()), truncated(bl.y())};
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        // The window between the two inner coordinates on each axis.
        int offsetX = xs[1] - xs[0], offsetY = ys[1] - ys[0];
        width = xs[2] - xs[1];
        height = ys[2] - ys[1];
        if (cornerRule != 0 && keepSize) {
            const int gw = working.width(), gh = working.height();
            // Limits the grown window to the working image, margin included. For a positive tilt
            // the excess comes off the start, so the window still ends at the third sorted
            // coordinate: x values 0, 0, 1500, 1500 with gw = 1000 give offsetX = 500. Otherwise
            // the offset stays and the far end is cut.
            if (py > 0) {
                if (height > gh) {
                    offsetY = ys[2] - ys[0] - gh;
                    height = gh;
                }
            } else {
                height = std::min(height, gh);
            }
            if (px > 0) {
                if (width > gw) {
                    offsetX = xs[2] - xs[0] - gw;
                    width = gw;
                }
            } else {
                width = std::min(width, gw);
            }
        }
        band.insert(QStringLiteral("offsetX"), offsetX);
        band.insert(QStringLiteral("offsetY"), offsetY);
    }
    // Two coinciding inner coordinates leave no window.
    if (width <= 0 || height <= 0)
        return QImage();
    QImage warped(width, height, QImage::Format_ARGB32_Premultiplied);
    if (warped.isNull())
        return source;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Transform");
    request.setImages(working, warped);
    runKernelRows(&request, band, false, progressFrom, progressTo);

    QImage result = warped;
    if (keepSize && angle != 0) {
        // The turned picture is enlarged until it covers the source's frame, centred in it.
        const double s = std::max(double(H) / warped.height(), double(W) / warped.width());
        // Taking the larger ratio leaves no bars on either axis, and it may be below 1. A 1250 x
        // 1250 warp for a 1000 x 800 frame gives 0.8, so it is drawn 1000 x 1000 and loses 100
        // rows at the top and bottom.
        result = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return source;
        result.fill(Qt::transparent);
        QPainter painter(&result);
        painter.setRenderHints(SmoothHints);
        painter.translate(W / 2, H / 2);
        painter.scale(s, s);
        painter.drawImage(QPoint(-(warped.width() / 2), -(warped.height() / 2)), warped);
    }
    // The brush goes in last, at the final size, so it is neither warped nor scaled with the
    // picture.
    return withBackground(result, parameters);
}
