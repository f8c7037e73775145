/*
 * Smears a picture in place by dragging a patch of its own pixels along a stroke. A press copies
 * the window around the point from the target into m_reservoir; a move in mode 2 cuts the way from
 * m_lastPoint into evenly spaced dabs, and each dab blends reservoir and target into both. A
 * release turns the collected points into a history record, and renderStrokes feeds such records
 * through a private engine using the same press and segment code. m_r, m_weights, m_disc and
 * m_reservoir must agree in size: setSize builds them together, and targetUsable restores that
 * before pixels are touched.
 */
#include "editor/brush/engines/BrushMixerEngine.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any picture, near enough that window corners stay in int.
constexpr double kCoordinateLimit = 1e8;

// Truncates and clamps to low..high while still in double, because converting an out-of-range
// double to int is undefined. 700.9 with limits 1..500 gives 500.
int limitedInt(double v, int low, int high, int fallback)
{
    // Only NaN differs from itself, and it alone takes the fallback; an infinity is clamped like
    // any large number.
    if (!(v == v))
        return fallback;
    return int(std::max(double(low), std::min(double(high), std::trunc(v))));
}

QPoint limitedPoint(const QPoint& p)
{
    auto limit = [](int c) { return int(std::max(-kCoordinateLimit, std::min(kCoordinateLimit, double(c)))); };
    return QPoint(limit(p.x()), limit(p.y()));
}

// Turns a recorded point into whole pixels, halves going away from zero: 2.5 becomes 3. A NaN
// coordinate becomes 0, and the limit is applied before lround so that its result fits an int.
QPoint pointOf(const QVariant& v)
{
    const QPointF p = v.toPointF();
    auto limit = [](double c) {
        return c == c ? std::max(-kCoordinateLimit, std::min(kCoordinateLimit, c)) : 0.0;
    };
    return QPoint(int(std::lround(limit(p.x()))), int(std::lround(limit(p.y()))));
}

// Reflects an index into 0 .. n-1 so that -1 reads 1 and n reads n-1.
int mirror(long long i, int n)
{
    if (n <= 0)
        return 0;
    long long a = i < 0 ? -i : i;
    // With n = 10, index 12 gives 19 - 12 = 7, so the edge pixel is read twice, at 9 and 10. The
    // last modulo keeps far indices inside 0 .. n-1 as well.
    if (a >= n)
        a = (2LL * n - 1 - (a % (2LL * n))) % n;
    return int(a);
}

int channel(double v)
{
    // The conversion drops the fraction; dab adds m_bias beforehand, so with 0.4 a value of 130.6
    // becomes 131 and 130.5 stays 130.
    return std::max(0, std::min(255, int(v)));
}

} // namespace

BrushMixerEngine::BrushMixerEngine() = default;

BrushMixerEngine::~BrushMixerEngine() = default;

// Both pointers are borrowed, and the target is written by later calls, so it must outlive the
// strokes. The history is dropped because its strokes belong to the previous picture.
void BrushMixerEngine::setImages(const QImage* source, QImage* target)
{
    m_source = source;
    m_target = target;
    rebuildWeights();
    m_history.clear();
}

// Derives the working radius from the size: 25 gives m_radiusMax 50, m_r 33 and a window 67 pixels
// wide; the smallest size, 1, gives m_r 2. The reservoir is replaced by a transparent one, so
// colour picked up earlier is lost and a press has to follow.
void BrushMixerEngine::setSize(int size)
{
    m_radius = std::max(1, std::min(kMaxSize, size));
    m_radiusMax = std::max(3, 2 * m_radius);
    m_r = (2 * m_radiusMax) / 3;
    rebuildWeights();
    const int side = 2 * m_r + 1;
    m_reservoir = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_reservoir.fill(0);
}

// Leaves m_weights alone: a new amount reaches the dabs with the next rebuildWeights, which
// setImages and setSize both run.
void BrushMixerEngine::setAmountPercent(int percent)
{
    m_amount = std::max(0, std::min(100, percent)) / 100.0;
}

int BrushMixerEngine::amountPercent() const
{
    // Rounded: truncating 0.29 * 100 would read back 28 and store that at the next save.
    return int(std::lround(m_amount * 100.0));
}

// Weights hold the full amount up to half the radius and then fall in a straight line to 0 at the
// rim. With m_r 33 and amount 0.3, a distance of 24.75 gives (1 - 8.25 * 2 / 33) * 0.3 = 0.15.
// m_disc marks membership separately, since a rim pixel can belong to the disc with weight 0.
void BrushMixerEngine::rebuildWeights()
{
    const int side = 2 * m_r + 1;
    const double r = m_r;
    const double half = r / 2.0;
    m_weights.assign(size_t(side) * side, 0.0);
    m_disc.assign(size_t(side) * side, 0);
    for (int k = 0; k < side; ++k) {
        for (int c = 0; c < side; ++c) {
            const double dx = c - r;
            const double dy = k - r;
            const double d = std::sqrt(dx * dx + dy * dy);
            const size_t i = size_t(k) * side + c;
            if (d <= half)
                m_weights[i] = m_amount;
            else if (d <= r)
                m_weights[i] = (1.0 - (d - half) * 2.0 / r) * m_amount;
            m_disc[i] = d <= r ? 1 : 0;
        }
    }
}

bool BrushMixerEngine::targetUsable()
{
    if (!m_target || m_target->isNull())
        return false;
    // The dabs access pixels as 32-bit premultiplied values, so another format is converted in
    // place and the caller's image changes its format.
    if (m_target->format() != QImage::Format_ARGB32_Premultiplied)
        *m_target = m_target->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int side = 2 * m_r + 1;
    // Before the first setSize the reservoir is null and m_r still has its initial value; this
    // builds a matching set from m_radius.
    if (m_reservoir.width() != side || m_reservoir.height() != side
        || m_weights.size() != size_t(side) * side)
        setSize(m_radius);
    return !m_target->isNull();
}

// Starts a stroke without changing the target, hence the empty rectangle. Window positions beyond
// the picture are filled by mirroring, so a press near an edge carries picture colour rather than
// transparency.
QRect BrushMixerEngine::press(const QPoint& at)
{
    const QPoint point = limitedPoint(at);
    m_lastPoint = point;
    m_pointList.clear();
    if (targetUsable()) {
        const int w = m_target->width();
        const int h = m_target->height();
        const int side = 2 * m_r + 1;
        for (int k = 0; k < side; ++k) {
            const auto* in = reinterpret_cast<const QRgb*>(
                m_target->constScanLine(mirror((long long)point.y() - m_r + k, h)));
            auto* out = reinterpret_cast<QRgb*>(m_reservoir.scanLine(k));
            for (int c = 0; c < side; ++c)
                out[c] = in[mirror((long long)point.x() - m_r + c, w)];
        }
    }
    m_pointList.append(point);
    m_dirty = QRect(point, QSize(1, 1));
    return QRect();
}

// Blends the reservoir into the target with its window's corner at left, top, skipping whatever
// lies outside the picture. The caller must have had targetUsable succeed.
void BrushMixerEngine::dab(int left, int top)
{
    const int w = m_target->width();
    const int h = m_target->height();
    const int side = 2 * m_r + 1;
    const double bias = m_bias;
    for (int k = 0; k < side; ++k) {
        const long long y = (long long)top + k;
        if (y < 0 || y >= h)
            continue;
        auto* row = reinterpret_cast<QRgb*>(m_target->scanLine(int(y)));
        auto* carried = reinterpret_cast<QRgb*>(m_reservoir.scanLine(k));
        const size_t base = size_t(k) * side;
        for (int c = 0; c < side; ++c) {
            if (!m_disc[base + c])
                continue;
            const long long x = (long long)left + c;
            if (x < 0 || x >= w)
                continue;
            const double wv = m_weights[base + c];
            const double keep = 1.0 - wv;
            const QRgb t = row[x];
            const QRgb v = carried[c];
            // At weight 0.3 a target value of 100 and a carried 200 give 70 + 60 + 0.4, stored as
            // 130.
            const int a = channel(qAlpha(t) * keep + qAlpha(v) * wv + bias);
            // Premultiplied colour may not exceed its alpha; the bias and truncation work on each
            // channel separately, so the limit is enforced here.
            const int r = std::min(a, channel(qRed(t) * keep + qRed(v) * wv + bias));
            const int g = std::min(a, channel(qGreen(t) * keep + qGreen(v) * wv + bias));
            const int b = std::min(a, channel(qBlue(t) * keep + qBlue(v) * wv + bias));
            const QRgb mixed = qRgba(r, g, b, a);
            row[x] = mixed;
            // The reservoir takes the same mixed value. Where the weight is near 0, at the rim, it
            // therefore picks up almost pure target colour.
            carried[c] = mixed;
        }
    }
}

// Covers the way from m_lastPoint to the given point with dabs and returns the bounds of the whole
// row of windows, including any that miss the picture.
QRect BrushMixerEngine::smearSegment(const QPoint& at)
{
    const QPoint point = limitedPoint(at);
    const QPoint from = m_lastPoint;
    m_lastPoint = point;
    const double dx = double(point.x()) - from.x();
    const double dy = double(point.y()) - from.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    // targetUsable may resize the brush, so it has to run before m_r is read below. m_lastPoint
    // has already advanced, even when nothing is drawn.
    if (!(length > 0.0) || !targetUsable())
        return QRect();
    const double ux = dx / length;
    const double uy = dy / length;
    const int spacing = std::max(1, m_r / 2);
    const int side = 2 * m_r + 1;
    // With m_r 33 the spacing is 16, so a length of 40 gives 3 dabs, at 0, 16 and 32. The end
    // point gets none of its own; the next segment begins there.
    const long long count = (long long)std::ceil(length / spacing);
    auto window = [&](long long j) {
        const double m = double(j) * spacing;
        const double cx = from.x() + m * ux;
        const double cy = from.y() + m * uy;
        return QRect(int(std::trunc(cx - m_r)), int(std::trunc(cy - m_r)), side, side);
    };
    // The windows march along a straight line: the first and last bound them all.
    const QRect united = window(0) | window(count - 1);

    // Only dabs near the picture change pixels; a stroke far outside costs nothing.
    const int w = m_target->width();
    const int h = m_target->height();
    double mLow = 0.0;
    double mHigh = length;
    // Narrows mLow..mHigh, distances along the segment, to the part where the centre lies within
    // the limits on one axis. For limits -35 and 135, a start at -335 moving right gives 300..470.
    // Without movement on the axis a start outside sets mHigh to -1, below any mLow, and no dab
    // runs.
    auto clip = [&](double start, double u, double low, double high) {
        if (std::fabs(u) < 1e-12) {
            if (start < low || start > high)
                mHigh = -1.0;
            return;
        }
        double a = (low - start) / u;
        double b = (high - start) / u;
        if (a > b)
            std::swap(a, b);
        mLow = std::max(mLow, a);
        mHigh = std::min(mHigh, b);
    };
    clip(from.x(), ux, -double(m_r) - 2.0, double(w) + m_r + 2.0);
    clip(from.y(), uy, -double(m_r) - 2.0, double(h) + m_r + 2.0);
    if (mHigh >= mLow) {
        // One extra dab on each side absorbs rounding in the divisions; the intersects test below
        // makes the exact decision.
        const long long first = std::max(0LL, (long long)std::floor(mLow / spacing) - 1);
        const long long last = std::min(count - 1, (long long)std::ceil(mHigh / spacing) + 1);
        const QRect image(0, 0, w, h);
        for (long long j = first; j <= last; ++j) {
            const QRect r = window(j);
            if (r.intersects(image))
                dab(r.left(), r.top());
        }
    }
    return united;
}

QRect BrushMixerEngine::move(const QPoint& at)
{
    const QPoint point = limitedPoint(at);
    // A move outside a stroke would change pixels that no record replays.
    if (m_pointList.isEmpty())
        return QRect();
    QRect rect;
    // Other modes neither draw nor record the point; only the last position follows.
    if (m_mode == 2) {
        rect = smearSegment(point);
        m_pointList.append(point);
    }
    m_lastPoint = point;
    m_dirty |= rect;
    if (!rect.isEmpty())
        emit rectUpdated(QRectF(rect));
    return rect;
}

// Closes the stroke as one record and returns the area touched since the press. Clearing the point
// list makes a second release add nothing. The amount is stored as a fraction, 0.3 and not 30.
QRect BrushMixerEngine::release(const QPoint&)
{
    if (!m_pointList.isEmpty()) {
        QVariantMap record;
        record.insert(QStringLiteral("mode"), m_mode);
        record.insert(QStringLiteral("amount"), m_amount);
        record.insert(QStringLiteral("mix"), int(m_mix * 100.0));
        record.insert(QStringLiteral("radiusMax"), m_radiusMax);
        record.insert(QStringLiteral("radius"), m_radius);
        record.insert(QStringLiteral("pointList"), m_pointList);
        m_history.append(record);
        m_pointList.clear();
    }
    return m_dirty;
}

void BrushMixerEngine::renderStrokes(BrushMixerEngine* sink, const QImage* source, QImage* result,
                                     const QVariant& strokes)
{
    if (!result || result->isNull())
        return;
    // A separate engine keeps the sink's own stroke, settings and history out of the replay.
    BrushMixerEngine engine;
    engine.setImages(source, result);
    const QVariantList records = strokes.toList();
    long long total = 0;
    for (const QVariant& v : records)
        total += v.toMap().value(QStringLiteral("pointList")).toList().size();
    const long long divisor = std::max(1LL, total);
    long long segments = 0;
    for (const QVariant& v : records) {
        const QVariantMap record = v.toMap();
        engine.m_mode = record.value(QStringLiteral("mode")).toInt();
        const double amount = record.value(QStringLiteral("amount")).toDouble();
        // Must be set before setSize below, which builds the weights from it.
        engine.m_amount = amount == amount ? std::max(0.0, std::min(1.0, amount)) : 0.3;
        engine.m_mix = record.value(QStringLiteral("mix")).toInt() / 100.0;
        const QVariant radius = record.value(QStringLiteral("radius"));
        // setSize runs for each record, so every stroke starts with its own radius and a cleared
        // reservoir.
        engine.setSize(limitedInt(radius.toDouble(), 1, kMaxSize, 25));
        const QVariantList points = record.value(QStringLiteral("pointList")).toList();
        if (engine.m_mode != 2 || points.isEmpty())
            continue;
        // Picks up pixels from the result as the earlier strokes left it, so the order of the
        // records matters.
        engine.press(pointOf(points.first()));
        for (int i = 1; i < points.size(); ++i) {
            engine.smearSegment(pointOf(points.at(i)));
            ++segments;
            // Segments are counted against points, and a stroke has one segment fewer than points:
            // a single stroke of five points ends at 80.
            if (sink)
                emit sink->progressChanged(int(100 * segments / divisor));
        }
    }
}
