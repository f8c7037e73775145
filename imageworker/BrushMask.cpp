#include "imageworker/BrushMask.h"

#include "imageworker/ImageThreadWorker.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ThreadUtil.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

// Larger dabs than this are no brush the editor offers; refusing them keeps a bad radius from
// asking for gigabytes.
constexpr int kMaxDabSide = 8192;
constexpr double kSmearStep = 0.3;
constexpr float kDegToRad = 0.017453292f;

template <typename T>
T* pointerValue(const QVariant& value)
{
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<T*>(value.value<void*>());
}

// Angles run clockwise from straight up.
QPointF onCircle(double cx, double cy, double radius, double radians)
{
    return QPointF(cx + radius * std::sin(radians), cy - radius * std::cos(radians));
}

int shapeCode(const QString& shape)
{
    return shape.toInt(nullptr, 10);
}

bool isRoundShape(const QString& shape)
{
    return shape.isEmpty() || shape == QLatin1String("000");
}

bool knownCode(int code)
{
    return code == 0 || code == 1 || code == 2 || (code >= 3 && code <= 7) || code == 14;
}

// Liang-Barsky: clips the segment to the rectangle; false when nothing of it is inside.
bool clipSegment(double& x0, double& y0, double& x1, double& y1, const QRectF& r)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left(), r.right() - x0, y0 - r.top(), r.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double ax = x0 + t0 * dx;
    const double ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

// A radius past the mask's diagonal covers the mask from any point the clipping keeps, so a
// stored record with an absurd radius is drawn at that reach instead.
float reachRadius(const QImage& mask, float radius)
{
    const float reach = float(std::hypot(double(mask.width()), double(mask.height()))) + 2.0f;
    return std::min({radius, reach, float(kMaxDabSide / 2 - 1)});
}

struct Segment {
    double x0, y0, x1, y1;
};

// The path's elements as segments, clipped to the mask grown by `margin`; segments wholly
// outside or with coordinates that are not finite are dropped.
std::vector<Segment> clippedSegments(const QPainterPath& path, const QSize& size, double margin)
{
    std::vector<Segment> out;
    const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(-margin, -margin, margin, margin);
    const int n = path.elementCount();
    out.reserve(size_t(std::max(0, n - 1)));
    for (int i = 0; i + 1 < n; ++i) {
        const QPainterPath::Element a = path.elementAt(i);
        const QPainterPath::Element b = path.elementAt(i + 1);
        Segment s{a.x, a.y, b.x, b.y};
        if (clipSegment(s.x0, s.y0, s.x1, s.y1, bounds))
            out.push_back(s);
    }
    // QPainterPath drops a line to the point it is at: two equal points arrive as one element,
    // which is the zero-length segment that stamps one dab.
    if (n == 1) {
        const QPainterPath::Element a = path.elementAt(0);
        Segment s{a.x, a.y, a.x, a.y};
        if (clipSegment(s.x0, s.y0, s.x1, s.y1, bounds))
            out.push_back(s);
    }
    return out;
}

} // namespace

QPainterPath brushCirclePath(float radius)
{
    const double r = radius;
    const int side = int(2.0 * r);
    const double o = (side - 2.0 * r) / 2.0;
    QPainterPath path;
    path.moveTo(2.0 * r + o, r + o);
    path.arcTo(QRectF(o, o, 2.0 * r, 2.0 * r), 0.0, 360.0);
    return path;
}

QPainterPath brushPolygonPath(float radius, float startAngle, int corners)
{
    QPainterPath path;
    if (corners < 1)
        return path;
    const double c = int(2.0 * double(radius)) * 0.5;
    const float step = 360.0f / float(corners);
    for (int i = 0; i <= corners; ++i) {
        const float degrees = float(i) * step + startAngle;
        const QPointF p = onCircle(c, c, radius, double(degrees * kDegToRad));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

QPainterPath brushRectanglePath(float radius)
{
    const double c = int(2.0 * double(radius)) * 0.5;
    const double phi = (M_PI / 2.0 - std::atan(1.6666666666666667)) * 57.29577951308232;
    const QPointF a = onCircle(c, c, radius, qDegreesToRadians(phi - 90.0));
    const QPointF b = onCircle(c, c, radius, qDegreesToRadians(phi + 90.0));
    QPainterPath path;
    path.addRect(QRectF(a, b).normalized());
    return path;
}

QPainterPath brushEllipsePath(float radius)
{
    const double c = int(2.0 * double(radius)) * 0.5;
    const QPointF a = onCircle(c, c, radius, -1.4835298);
    const QPointF b = onCircle(c, c, radius, 1.6580628);
    QPainterPath path;
    path.addEllipse(QRectF(a, b).normalized());
    return path;
}

QPainterPath brushStarPath(float radius, float angle)
{
    const double c = int(2.0 * double(radius)) * 0.5;
    const double inner = double(radius) * std::sin(0.31415927) * std::sqrt(2.0);
    QPainterPath path;
    for (int k = 0; k <= 5; ++k) {
        const QPointF outer = onCircle(c, c, radius, qDegreesToRadians(72.0 * k - 36.0 + double(angle)));
        if (k == 0)
            path.moveTo(outer);
        else
            path.lineTo(outer);
        path.lineTo(onCircle(c, c, inner, double((72.0f * float(k) + angle) * kDegToRad)));
    }
    return path;
}

namespace {

QImage blankDab(int side)
{
    QImage dab(side, side, QImage::Format_Alpha8);
    if (!dab.isNull())
        dab.fill(0);
    return dab;
}

void fillDab(QImage& dab, const QPainterPath& path, bool pen, double rotation)
{
    QPainter painter(&dab);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::white);
    painter.setPen(pen ? QPen() : QPen(Qt::NoPen));
    if (rotation != 0.0) {
        const double half = dab.width() * 0.5;
        painter.translate(half, half);
        painter.rotate(rotation);
        painter.translate(-half, -half);
    }
    painter.drawPath(path);
}

} // namespace

QImage makePolygonDab(float radius, float startAngle, int corners)
{
    QImage dab = blankDab(int(2.0 * double(radius)));
    if (!dab.isNull())
        fillDab(dab, brushPolygonPath(radius, startAngle, corners), false, 0.0);
    return dab;
}

QImage makeBrushDab(const QString& shape, float radius, float angle)
{
    const int code = shapeCode(shape);
    if (!knownCode(code) || !std::isfinite(radius) || !std::isfinite(angle) || radius <= 0.0f
        || radius * 2.0f > float(kMaxDabSide))
        return QImage();
    const int base = int(std::floor(2.0 * double(radius)));
    const int side = code == 14 ? base + 1 : base;
    if (base <= 0)
        return QImage();
    if (code >= 3 && code <= 7)
        return makePolygonDab(radius, code == 4 ? angle + 45.0f : angle, code);
    QImage dab = blankDab(side);
    if (dab.isNull())
        return dab;
    switch (code) {
    case 0:
        fillDab(dab, brushCirclePath(radius), false, 0.0);
        break;
    case 1:
        fillDab(dab, brushStarPath(radius, angle), false, 0.0);
        break;
    case 2:
        fillDab(dab, brushEllipsePath(radius), true, double(angle) + 135.0);
        break;
    default: // 14
        fillDab(dab, brushRectanglePath(radius), true, double(angle) + 90.0);
        break;
    }
    return dab;
}

int brushSmearLevelCount(double length)
{
    int p = 0;
    for (int e = 1; e <= 8; ++e) {
        if ((double((1 << e) - 1)) * kSmearStep <= length / 3.1)
            p = e;
        else
            break;
    }
    return p;
}

namespace {

int smearSide(double component, double step, int count, int dabSide)
{
    return ((qRound(std::abs(component) * step * (count - 1)) + dabSide) / 2) * 2 + 2;
}

QImage smearImage(const QImage& dab, const QVector2D& u, double step, int count)
{
    QImage image(smearSide(u.x(), step, count, dab.width()), smearSide(u.y(), step, count, dab.height()),
                 QImage::Format_Alpha8);
    image.fill(0);
    return image;
}

} // namespace

// The copies are drawn source-over, each at its own offset from the centre and so at its nearest
// whole pixel, as the dabs would be stamped one by one.
QImage makeSmearedDab(const QImage& dab, const QVector2D& direction, double step, int count)
{
    if (dab.isNull() || count < 1)
        return QImage();
    QVector2D u = direction;
    u.normalize();
    QImage image = smearImage(dab, u, step, count);
    const double cx = image.width() * 0.5;
    const double cy = image.height() * 0.5;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int j = 0; j < count; ++j) {
        const double offset = (j - (count - 1) * 0.5) * step;
        painter.drawImage(QPointF(cx + u.x() * offset - dab.width() * 0.5, cy + u.y() * offset - dab.height() * 0.5),
                          dab);
    }
    return image;
}

// Each level is built from its own dabs: doubling the level below with its copies' corners cut
// to whole pixels drifts each level along the segment, pixels by the higher ones, and a stroke
// would stop short of its last point.
void buildSmearLevels(QList<QImage>& levels, const QVector2D& direction, double step, int count, const QImage& dab)
{
    if (count < 1 || dab.isNull())
        return;
    for (int k = 0; k < count; ++k)
        levels.append(makeSmearedDab(dab, direction, step, 1 << (k + 1)));
}

namespace {

// The smear levels of every segment of a run, shared by the bands: each segment's levels are
// built once, by the first band to need them, and bands waiting on one build the next ones.
struct SharedSmearLevels {
    struct Slot {
        std::atomic<int> state{0}; // 0 not built, 1 being built, 2 built
        QList<QImage> levels;
    };
    std::unique_ptr<Slot[]> entries;
    int count = 0;
};

QList<QImage> segmentLevels(const float* points, int i, const QImage& dab)
{
    const float* s = points + size_t(i) * 4;
    const double dx = double(s[0]) - s[2];
    const double dy = double(s[1]) - s[3];
    QList<QImage> levels;
    buildSmearLevels(levels, QVector2D(float(dx), float(dy)), kSmearStep,
                     brushSmearLevelCount(std::sqrt(dx * dx + dy * dy)), dab);
    return levels;
}

bool claimAndBuild(SharedSmearLevels& shared, const float* points, int i, const QImage& dab)
{
    int expected = 0;
    SharedSmearLevels::Slot& slot = shared.entries[size_t(i)];
    if (!slot.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return false;
    slot.levels = segmentLevels(points, i, dab);
    slot.state.store(2, std::memory_order_release);
    return true;
}

const QList<QImage>& sharedLevels(SharedSmearLevels& shared, const float* points, int i, const QImage& dab)
{
    SharedSmearLevels::Slot& slot = shared.entries[size_t(i)];
    if (slot.state.load(std::memory_order_acquire) != 2 && !claimAndBuild(shared, points, i, dab)) {
        // Another band builds this one: build the next free ones meanwhile.
        for (int j = i + 1; j < shared.count && slot.state.load(std::memory_order_acquire) != 2; ++j)
            claimAndBuild(shared, points, j, dab);
        while (slot.state.load(std::memory_order_acquire) != 2)
            std::this_thread::yield();
    }
    return slot.levels;
}

// The bytes of a segment's levels, for the front end's bound on sharing them.
qint64 levelBytes(const float* s, const QImage& dab)
{
    const double dx = double(s[0]) - s[2];
    const double dy = double(s[1]) - s[3];
    const double length = std::sqrt(dx * dx + dy * dy);
    const int p = brushSmearLevelCount(length);
    const double ux = length > 0.0 ? std::abs(dx) / length : 0.0;
    const double uy = length > 0.0 ? std::abs(dy) / length : 0.0;
    qint64 bytes = 0;
    for (int k = 0; k < p; ++k) {
        const int m = 1 << (k + 1);
        bytes += qint64(smearSide(ux, kSmearStep, m, dab.width()) + 3) * smearSide(uy, kSmearStep, m, dab.height());
    }
    return bytes;
}

} // namespace

namespace {

// One band's layer: the band's own rows of the stroke's columns (not the whole mask, so many
// bands do not each hold a full-size copy), its painter and the rectangle drawn, in mask
// coordinates. Dabs land where QPainter puts an image drawn at their top-left, as they would on
// a full-size layer, so a pixel's value does not depend on which band drew it.
struct BandLayer {
    QImage image;
    QPoint origin;
    QRectF dirty;
    QPainter painter;

    void stamp(const QImage& tip, double x, double y)
    {
        const double left = x - tip.width() * 0.5;
        const double top = y - tip.height() * 0.5;
        // Tips wholly off the band's rows (with a pixel to spare for the rounding) are skipped.
        if (top + tip.height() + 1.0 < origin.y() || top - 1.0 >= origin.y() + image.height())
            return;
        painter.drawImage(QPointF(left - origin.x(), top - origin.y()), tip);
        dirty = dirty.united(QRectF(left, top, tip.width(), tip.height()));
    }
};

} // namespace

void imageKernelDrawBrushMask(ImageThreadWorkerReq* request, QVariantMap* bandMap, ThreadUtil::ImageThreadWorker* worker)
{
    if (!bandMap)
        return;
    const QVariantMap& band = *bandMap;
    auto* painter = pointerValue<QPainter>(band.value(QStringLiteral("painter")));
    const auto* dab = pointerValue<const QImage>(band.value(QStringLiteral("mask")));
    const auto* points = pointerValue<const float>(band.value(QStringLiteral("points")));
    const int width = band.value(QStringLiteral("width")).toInt();
    const int height = band.value(QStringLiteral("height")).toInt();
    const int segments = band.value(QStringLiteral("segments")).toInt();
    const int top = band.value(QStringLiteral("top")).toInt();
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const bool add = band.value(QStringLiteral("add")).toBool();
    auto* shared = pointerValue<SharedSmearLevels>(band.value(QStringLiteral("levels")));
    if (shared && shared->count != segments)
        shared = nullptr;
    if (worker)
        worker->initProgress(start, end);
    // The band owns the mask's rows top + [start, end).
    const QRect rows = QRect(0, top + start, width, end - start).intersected(QRect(0, 0, width, height));
    if (!painter || !points || !request || width <= 0 || height <= 0 || start >= end || segments < 1
        || rows.isEmpty() || !dab || dab->isNull()) {
        for (int i = start; i < end && worker; ++i)
            worker->stepProgress();
        return;
    }

    // The columns the stroke reaches.
    double minX = 1e300, maxX = -1e300;
    for (int i = 0; i < segments; ++i) {
        const float* s = points + size_t(i) * 4;
        minX = std::min({minX, double(s[0]), double(s[2])});
        maxX = std::max({maxX, double(s[0]), double(s[2])});
    }
    const double reach = std::max(dab->width(), dab->height()) + 2.0;
    const int left = std::max(0, int(std::floor(minX - reach)));
    const int right = std::min(width, int(std::ceil(maxX + reach)));
    BandLayer layer;
    if (left < right) {
        layer.image = QImage(right - left, rows.height(), QImage::Format_Alpha8);
        if (!layer.image.isNull()) {
            layer.image.fill(0);
            layer.origin = QPoint(left, rows.top());
            layer.painter.begin(&layer.image);
            layer.painter.setRenderHint(QPainter::Antialiasing, true);
            layer.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }

    // Every band walks every segment in order; the progress follows the segments.
    const int units = end - start;
    int stepped = 0;
    QList<QImage> levels;
    for (int i = 0; i < segments && layer.painter.isActive(); ++i) {
        const float* s = points + size_t(i) * 4;
        const double ax = s[0], ay = s[1], bx = s[2], by = s[3];
        // Segments whose dabs cannot reach the band's rows are passed by.
        if (std::max(ay, by) + reach >= rows.top() && std::min(ay, by) - reach <= rows.bottom() + 1) {
            const double dx = ax - bx;
            const double dy = ay - by;
            const double length = std::sqrt(dx * dx + dy * dy);
            const int p = brushSmearLevelCount(length);
            if (!shared)
                levels = segmentLevels(points, i, *dab);
            const QList<QImage>& level = shared ? sharedLevels(*shared, points, i, *dab) : levels;
            if (length > 0.0) {
                auto at = [&](double t, double& x, double& y) {
                    x = bx + dx * t / length;
                    y = by + dy * t / length;
                };
                double t = 0.0;
                while (t <= length) {
                    double x = 0.0, y = 0.0;
                    bool drawn = false;
                    for (int k = p - 1; k >= 0; --k) {
                        const int m = 1 << (k + 1);
                        const double e = t + (m - 1) * kSmearStep;
                        if (e <= length) {
                            double x1 = 0.0, y1 = 0.0;
                            at(t, x, y);
                            at(e, x1, y1);
                            layer.stamp(level.at(k), (x + x1) * 0.5, (y + y1) * 0.5);
                            t += m * kSmearStep;
                            drawn = true;
                            break;
                        }
                    }
                    if (!drawn) {
                        at(t, x, y);
                        layer.stamp(*dab, x, y);
                        t += kSmearStep;
                    }
                }
            }
            layer.stamp(*dab, ax, ay);
        }
        for (const int due = int(qint64(i + 1) * units / segments); stepped < due && worker; ++stepped)
            worker->stepProgress();
    }
    for (; stepped < units && worker; ++stepped)
        worker->stepProgress();
    if (!layer.painter.isActive())
        return;
    layer.painter.end();
    if (layer.dirty.isNull())
        return;
    const QRect dirty = layer.dirty.adjusted(-1, -1, 1, 1).toAlignedRect().intersected(QRect(layer.origin, layer.image.size()));

    // Source-over and destination-out work pixel by pixel, and each pixel is drawn by one band
    // only, so the mask is the same whatever order the bands finish in or how the rows were cut.
    QMutexLocker locker(&request->mutex);
    painter->save();
    painter->setClipRect(dirty, Qt::ReplaceClip);
    if (!add)
        painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter->drawImage(layer.origin, layer.image);
    painter->restore();
}

namespace {

struct Interval {
    double lo = 1.0;
    double hi = 0.0;
    bool empty() const { return lo > hi; }
};

Interval linearRange(double a, double b, double lo, double hi)
{
    // x with lo <= a x + b <= hi.
    if (a == 0.0)
        return b >= lo && b <= hi ? Interval{-1e300, 1e300} : Interval{};
    double x0 = (lo - b) / a;
    double x1 = (hi - b) / a;
    if (x0 > x1)
        std::swap(x0, x1);
    return {x0, x1};
}

Interval intersect(const Interval& a, const Interval& b)
{
    return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
}

Interval hull(const Interval& a, const Interval& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

Interval discRange(double cx, double cy, double yc, double q)
{
    const double dy = yc - cy;
    if (std::abs(dy) > q)
        return {};
    const double h = std::sqrt(q * q - dy * dy);
    return {cx - h, cx + h};
}

double segmentDistance(double px, double py, const Segment& s)
{
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    const double ll = dx * dx + dy * dy;
    double t = ll > 0.0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / ll : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - (s.x0 + t * dx);
    const double ey = py - (s.y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// The x range on the row through yc within q of the segment: the hull of the end discs and the
// band along the segment.
Interval capsuleRange(const Segment& s, double yc, double q)
{
    Interval range = hull(discRange(s.x0, s.y0, yc, q), discRange(s.x1, s.y1, yc, q));
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0) {
        const double ux = dx / length;
        const double uy = dy / length;
        const Interval along = linearRange(ux, (yc - s.y0) * uy - s.x0 * ux, 0.0, length);
        const Interval across = linearRange(-uy, (yc - s.y0) * ux + s.x0 * uy, -q, q);
        range = hull(range, intersect(along, across));
    }
    return range;
}

// The round brush: the path's subpaths stroked with round caps and joins at half-width `half`,
// antialiased by the distance of each pixel centre from the stroke, and put into the mask as
// QPainter's Source mode would (white or clear, weighted by the coverage). Rows run in bands.
void drawRoundStroke(QImage& mask, const QPainterPath& path, double half, bool add)
{
    const double margin = half + 2.0;
    const QRectF grown = QRectF(mask.rect()).adjusted(-margin, -margin, margin, margin);
    std::vector<Segment> segments;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        for (int i = 0; i + 1 < polygon.size(); ++i) {
            Segment s{polygon[i].x(), polygon[i].y(), polygon[i + 1].x(), polygon[i + 1].y()};
            if (clipSegment(s.x0, s.y0, s.x1, s.y1, grown))
                segments.push_back(s);
        }
    }
    if (segments.empty())
        return;
    double minY = 1e300, maxY = -1e300, minX = 1e300, maxX = -1e300;
    for (const Segment& s : segments) {
        minY = std::min({minY, s.y0, s.y1});
        maxY = std::max({maxY, s.y0, s.y1});
        minX = std::min({minX, s.x0, s.x1});
        maxX = std::max({maxX, s.x0, s.x1});
    }
    const int top = std::max(0, int(std::floor(minY - half - 1.0)));
    const int bottom = std::min(mask.height() - 1, int(std::ceil(maxY + half + 1.0)));
    const int left = std::max(0, int(std::floor(minX - half - 1.0)));
    const int right = std::min(mask.width() - 1, int(std::ceil(maxX + half + 1.0)));
    if (top > bottom || left > right)
        return;
    const double q = half + 0.5;
    uchar* bits = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    struct Span {
        int x0, x1, in0, in1;
        const Segment* segment;
    };
    ThreadUtil::runBands(bottom - top + 1, [&](int first, int last) {
        std::vector<uchar> coverage(size_t(right - left + 1));
        std::vector<Span> spans;
        std::vector<std::pair<int, int>> merged;
        for (int y = top + first; y < top + last; ++y) {
            const double yc = y + 0.5;
            spans.clear();
            for (const Segment& s : segments) {
                if (yc < std::min(s.y0, s.y1) - q || yc > std::max(s.y0, s.y1) + q)
                    continue;
                const Interval range = capsuleRange(s, yc, q);
                if (range.empty())
                    continue;
                const int x0 = std::max(left, int(std::floor(range.lo - 0.5)));
                const int x1 = std::min(right, int(std::ceil(range.hi - 0.5)));
                if (x0 > x1)
                    continue;
                // Pixels whose centres lie well inside are whole; only the edges need distances.
                int in0 = x1 + 1;
                int in1 = x1;
                if (half > 0.5) {
                    const Interval inside = capsuleRange(s, yc, half - 0.5);
                    if (!inside.empty()) {
                        in0 = std::max(x0, int(std::ceil(inside.lo - 0.5)));
                        in1 = std::min(x1, int(std::floor(inside.hi - 0.5)));
                    }
                }
                if (in0 > in1) {
                    in0 = x1 + 1;
                    in1 = x1;
                }
                spans.push_back({x0, x1, in0, in1, &s});
            }
            if (spans.empty())
                continue;
            // The row's spans, merged where they overlap: only they are cleared and written.
            std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
            merged.clear();
            for (const Span& span : spans) {
                if (!merged.empty() && span.x0 <= merged.back().second + 1)
                    merged.back().second = std::max(merged.back().second, span.x1);
                else
                    merged.emplace_back(span.x0, span.x1);
            }
            for (const auto& [x0, x1] : merged)
                std::memset(coverage.data() + (x0 - left), 0, size_t(x1 - x0 + 1));
            for (const Span& span : spans) {
                const Segment& s = *span.segment;
                auto edge = [&](int from, int to) {
                    for (int x = from; x <= to; ++x) {
                        uchar& c = coverage[size_t(x - left)];
                        if (c == 255)
                            continue;
                        const double v = std::clamp(q - segmentDistance(x + 0.5, yc, s), 0.0, 1.0);
                        c = std::max(c, uchar(float(v) * 255.0f + 0.5f));
                    }
                };
                edge(span.x0, span.in0 - 1);
                if (span.in0 <= span.in1)
                    std::memset(coverage.data() + (span.in0 - left), 255, size_t(span.in1 - span.in0 + 1));
                edge(span.in1 + 1, span.x1);
            }
            uchar* row = bits + y * stride;
            for (const auto& [x0, x1] : merged) {
                const uchar* c = coverage.data() + (x0 - left);
                uchar* out = row + x0;
                const int n = x1 - x0 + 1;
                if (add) {
                    for (int i = 0; i < n; ++i)
                        out[i] = uchar(out[i] + ((255 - out[i]) * c[i] + 127) / 255);
                } else {
                    for (int i = 0; i < n; ++i)
                        out[i] = uchar(out[i] - (out[i] * c[i] + 127) / 255);
                }
            }
        }
    });
}

} // namespace

void drawBrushMask(QImage& mask, const QPainterPath& path, float radius, const QString& shape, int angle, bool add,
                   QObject* receiver, const char* slot, int progressFrom, int progressTo)
{
    if (mask.isNull() || mask.format() != QImage::Format_Alpha8 || !std::isfinite(radius) || radius < 0.0f)
        return;
    radius = reachRadius(mask, radius);

    if (isRoundShape(shape)) {
        const int width = int(2.0f * radius);
        if (width < 1)
            return;
        drawRoundStroke(mask, path, width * 0.5, add);
        return;
    }

    if (path.elementCount() < 1)
        return;
    QImage dab = makeBrushDab(shape, radius, float(angle));
    const double margin = std::max(dab.width(), dab.height()) + 2.0;
    const std::vector<Segment> segments = clippedSegments(path, mask.size(), margin);
    if (segments.empty())
        return;
    std::vector<float> points;
    points.reserve(segments.size() * 4);
    double minY = 1e300, maxY = -1e300;
    for (const Segment& s : segments) {
        points.push_back(float(s.x0));
        points.push_back(float(s.y0));
        points.push_back(float(s.x1));
        points.push_back(float(s.y1));
        minY = std::min({minY, s.y0, s.y1});
        maxY = std::max({maxY, s.y0, s.y1});
    }
    // The bands own rows of the stroke's reach, each stamping every segment into its rows.
    const int top = std::max(0, int(std::floor(minY - margin)));
    const int bottom = std::min(mask.height(), int(std::ceil(maxY + margin)) + 1);
    if (top >= bottom)
        return;
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("width"), mask.width());
    parameters.insert(QStringLiteral("height"), mask.height());
    parameters.insert(QStringLiteral("painter"), QVariant::fromValue(static_cast<void*>(&painter)));
    parameters.insert(QStringLiteral("mask"), QVariant::fromValue(static_cast<void*>(&dab)));
    parameters.insert(QStringLiteral("points"), QVariant::fromValue(static_cast<void*>(points.data())));
    parameters.insert(QStringLiteral("segments"), int(segments.size()));
    parameters.insert(QStringLiteral("top"), top);
    parameters.insert(QStringLiteral("add"), add);
    // Sharing the levels spares each band building them again, while they fit in a bound.
    constexpr qint64 kSharedLevelBytes = qint64(256) << 20;
    qint64 bytes = 0;
    for (size_t i = 0; i < segments.size() && bytes <= kSharedLevelBytes; ++i)
        bytes += levelBytes(points.data() + i * 4, dab);
    SharedSmearLevels shared;
    if (bytes <= kSharedLevelBytes && !dab.isNull()) {
        shared.entries.reset(new (std::nothrow) SharedSmearLevels::Slot[segments.size()]);
        shared.count = shared.entries ? int(segments.size()) : 0;
        if (shared.entries)
            parameters.insert(QStringLiteral("levels"), QVariant::fromValue(static_cast<void*>(&shared)));
    }
    ThreadUtil::runImageKernel(QStringLiteral("DrawBrushMask"), parameters, bottom - top, progressFrom, progressTo,
                               receiver, slot);
}

void drawBrushShapeOutline(QPainter* painter, const QString& shape, float radius, float angle, bool bold,
                           double scale)
{
    if (!painter || !std::isfinite(radius) || radius <= 0.0f || !std::isfinite(scale) || scale <= 0.0)
        return;
    const int side = int(std::floor(2.0 * double(radius)));
    QPainterPath path;
    double rotation = 0.0;
    switch (shapeCode(shape)) {
    case 2:
        path = brushEllipsePath(radius);
        rotation = double(angle) + 135.0;
        break;
    case 3:
        path = brushPolygonPath(radius, angle, 3);
        break;
    case 4:
        path = brushPolygonPath(radius, angle + 45.0f, 4);
        break;
    case 14:
        path = brushRectanglePath(radius);
        rotation = double(angle) + 90.0;
        break;
    default:
        return;
    }
    painter->save();
    QTransform transform;
    if (rotation != 0.0)
        transform.rotate(rotation);
    transform.translate(-side * 0.5, -side * 0.5);
    painter->setTransform(transform, true);
    QPen pen(Qt::black, (bold ? 1.5 : 1.0) / scale, Qt::SolidLine, Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    pen.setColor(Qt::white);
    pen.setDashPattern({2.0, 2.0});
    painter->setPen(pen);
    painter->drawPath(path);
    painter->restore();
}

QImage makeBrushShapeIcon(const QString& shape, int size, float angle)
{
    if (size <= 0 || size > kMaxDabSide)
        return QImage();
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(0);
    const QImage dab = makeBrushDab(shape, float(size / 2 - 1), angle);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    if (!dab.isNull())
        painter.drawImage((size - dab.width()) / 2, (size - dab.height()) / 2, dab);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(icon.rect(), Qt::white);
    return icon;
}
