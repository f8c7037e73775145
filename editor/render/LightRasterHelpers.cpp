/*
 * Supplies the numeric and pixel work beneath the light painters: gradient stops for discs,
 * clean-up and smoothing of stop lists, and splitting of large pictures into rows. The disc
 * functions turn an easing curve into stops and hand them to one shared fill. Smoothing runs a
 * separate monotone cubic over each colour channel. Values that are not finite are replaced or
 * passed over in the alpha, length, stop-setting and knot code, because converting them to int is
 * undefined and they would spoil the interpolation.
 */
#include "editor/render/LightRasterHelpers.h"

#include <QPainter>
#include <QRadialGradient>
#include <QRect>

#include "imageworker/ImageAllocation.h"
#include "imageworker/ThreadUtil.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

QEasingCurve softDiscEasing(double curve)
{
    const double c = std::isfinite(curve) ? std::clamp(curve, -0.5, 0.5) : 0.0;
    // The segment of curve 0 is the identity; linear gives it without the spline's solver.
    if (c == 0)
        return QEasingCurve(QEasingCurve::Linear);
    QEasingCurve easing(QEasingCurve::BezierSpline);
    // Control points stay inside the unit square, so progress never runs backwards. Curve 0.25
    // uses (0.5, 0) and (1, 1), which rises late; -0.25 uses (0, 0) and (0.5, 1), which rises
    // early.
    if (c >= 0)
        easing.addCubicBezierSegment(QPointF(2 * c, 0), QPointF(1, 1), QPointF(1, 1));
    else
        easing.addCubicBezierSegment(QPointF(0, 0), QPointF(2 * c + 1, 1), QPointF(1, 1));
    return easing;
}

QColor withLightAlpha(QColor color, double alpha)
{
    color.setAlpha(std::isfinite(alpha) ? int(std::clamp(alpha, 0.0, 255.0)) : 0);
    return color;
}

void setLightStop(QGradient* gradient, double position, const QColor& color)
{
    if (std::isfinite(position))
        gradient->setColorAt(position, color);
}

double lightLength(double value)
{
    return std::isfinite(value) && value > 0 ? std::min(value, 1e6) : 0.0;
}

QGradientStops softDiscStops(const QColor& color, double curve)
{
    const QEasingCurve easing = softDiscEasing(curve);
    // The easing runs from rim to centre: stop 0 has progress 1 and the colour's full alpha, stop
    // 1 has progress 0 and alpha 0.
    const int alpha = color.alpha();
    QGradientStops stops;
    for (int i = 0; i <= 100; ++i)
        stops.append({i / 100.0, withLightAlpha(color, easing.valueForProgress(1 - i / 100.0) * alpha)});
    return stops;
}

QGradientStops rampedDiscStops(const QColor& color, double ramp, double curve)
{
    const QEasingCurve easing = softDiscEasing(curve);
    // A ramp of 500 fades to nothing exactly at the rim. At 250, k is 0.5, so a linear curve still
    // has alpha int(0.5 * 255) = 127 there.
    const double k = std::isfinite(ramp) ? ramp / 500.0 : 1.0;
    QGradientStops stops;
    for (int i = 0; i <= 100; ++i)
        stops.append({i / 100.0, withLightAlpha(color, easing.valueForProgress(1 - k * (i / 100.0)) * 255)});
    return stops;
}

namespace {

// Leaves the painter with no pen and the gradient as its brush; a radius that lightLength reduces
// to 0 draws nothing and changes neither.
void fillDisc(QPainter* painter, const QPointF& centre, double radius, const QGradientStops& stops)
{
    const double r = lightLength(radius);
    if (r <= 0)
        return;
    QRadialGradient gradient(centre, r);
    gradient.setStops(stops);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, r, r);
}

QColor blend(const QColor& a, const QColor& b, double t)
{
    QColor c;
    c.setRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
              a.blueF() * (1 - t) + b.blueF() * t, a.alphaF() * (1 - t) + b.alphaF() * t);
    return c;
}

} // namespace

void drawSoftDisc(QPainter* painter, const QPointF& centre, double radius, const QColor& color, double curve)
{
    fillDisc(painter, centre, radius, softDiscStops(color, curve));
}

void drawRampedDisc(QPainter* painter, const QPointF& centre, double radius, const QColor& color, double ramp,
                    double scale, double curve)
{
    fillDisc(painter, centre, radius * scale, rampedDiscStops(color, ramp, curve));
}

QGradientStops normalizeGradientStops(const QGradientStops& input)
{
    if (input.isEmpty())
        return input;
    QGradientStops stops = input;
    // Stable, so two stops at one position keep their order and a hard colour edge does not flip.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    QGradientStops out;
    const int n = stops.size();
    for (int i = 0; i < n; ++i) {
        const double p = stops.at(i).first;
        if (p < 0) {
            // Every stop lies below 0, so the last one's colour fills the whole range.
            if (i == n - 1) {
                out.append({0.0, stops.at(i).second});
                out.append({1.0, stops.at(i).second});
                break;
            }
            const double q = stops.at(i + 1).first;
            // Only the last stop below 0 counts, blended with its successor. With stops at -0.5
            // and 1.5 the weight at 0 is 0.5 / 2 = 0.25. If the next stop is at or below 0,
            // nothing is added here, as that stop settles the start itself.
            if (q > 0)
                out.append({0.0, blend(stops.at(i).second, stops.at(i + 1).second, -p / (q - p))});
        } else if (p <= 1) {
            out.append(stops.at(i));
        } else {
            // The first stop above 1 ends the walk. If it is also the first of all, its colour
            // fills the range; otherwise the colour at 1 is blended from its neighbour: for -0.5
            // and 1.5 the weight is 1.5 / 2 = 0.75.
            if (i == 0) {
                out.append({0.0, stops.at(i).second});
                out.append({1.0, stops.at(i).second});
            } else {
                const double o = stops.at(i - 1).first;
                out.append({1.0, blend(stops.at(i - 1).second, stops.at(i).second, (1 - o) / (p - o))});
            }
            break;
        }
    }
    return out;
}

MonotoneCubic::MonotoneCubic(const QVector<double>& x, const QVector<double>& y)
{
    for (int i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (!std::isfinite(x.at(i)) || !std::isfinite(y.at(i)))
            continue;
        // Dropping knots that do not rise keeps every dx above 0, so the slope divisions below
        // cannot divide by zero. Of several knots at one x the first wins.
        if (!m_x.isEmpty() && !(x.at(i) > m_x.last()))
            continue;
        m_x.append(x.at(i));
        m_y.append(y.at(i));
    }
    const int n = m_x.size();
    // With fewer than two knots the coefficients stay empty; value() answers those cases before it
    // would index them.
    if (n < 2)
        return;
    QVector<double> dx(n - 1), m(n - 1);
    for (int k = 0; k + 1 < n; ++k) {
        dx[k] = m_x[k + 1] - m_x[k];
        m[k] = (m_y[k + 1] - m_y[k]) / dx[k];
    }
    m_c1.resize(n);
    m_c1[0] = m[0];
    for (int k = 0; k + 2 < n; ++k) {
        // Where the slopes on either side change sign or one is flat, the tangent is 0, which puts
        // the turning point on the knot and prevents overshoot.
        if (m[k] * m[k + 1] <= 0) {
            m_c1[k + 1] = 0;
        } else {
            const double s = dx[k] + dx[k + 1];
            // A harmonic mean of both slopes, weighted by the interval widths, which leans towards
            // the gentler one. Widths of 1 and slopes 1 and 3 give 6 / (3 + 1) = 1.5.
            m_c1[k + 1] = 3 * s / ((s + dx[k + 1]) / m[k] + (s + dx[k]) / m[k + 1]);
        }
    }
    m_c1[n - 1] = m[n - 2];
    m_c2.resize(n - 1);
    m_c3.resize(n - 1);
    for (int k = 0; k + 1 < n; ++k) {
        // These coefficients make each cubic reach the next knot with that knot's value and
        // tangent, so neighbouring pieces join without a kink.
        const double q = m_c1[k] + m_c1[k + 1] - 2 * m[k];
        m_c2[k] = (m[k] - m_c1[k] - q) / dx[k];
        m_c3[k] = q / (dx[k] * dx[k]);
    }
}

double MonotoneCubic::value(double x) const
{
    const int n = m_x.size();
    if (n == 0)
        return 0;
    // Outside the knots the end values are held. The negated comparison also sends NaN to the
    // first value.
    if (n == 1 || !(x > m_x.first()))
        return m_y.first();
    if (x >= m_x.last())
        return m_y.last();
    int low = 0, high = n - 2;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (m_x[mid] < x)
            low = mid + 1;
        else if (m_x[mid] > x)
            high = mid - 1;
        else
            return m_y[mid];
    }
    // When the search ends without a hit, high is the last knot below x, the start of the piece to
    // evaluate.
    const int k = std::max(0, high);
    const double d = x - m_x[k];
    return m_y[k] + m_c1[k] * d + m_c2[k] * d * d + m_c3[k] * d * d * d;
}

QGradientStops smoothGradientStops(const QGradientStops& stops)
{
    if (stops.size() < 2)
        return stops;
    QVector<double> x{-0.1};
    QVector<double> channels[4];
    const auto add = [&](double position, const QColor& c) {
        x.append(position);
        channels[0].append(c.redF());
        channels[1].append(c.greenF());
        channels[2].append(c.blueF());
        channels[3].append(c.alphaF());
    };
    // Empties the list because add() writes the -0.1 knot itself; a leftover entry would shift
    // positions against the channel values.
    x.clear();
    // The extra knots at -0.1 and 1.1 repeat the end colours, so the curve is flat before the
    // first stop and after the last. Stops should arrive sorted, since MonotoneCubic passes over a
    // knot that does not rise.
    add(-0.1, stops.first().second);
    for (const QGradientStop& s : stops)
        add(s.first, s.second);
    add(1.1, stops.last().second);
    const MonotoneCubic curves[4] = {MonotoneCubic(x, channels[0]), MonotoneCubic(x, channels[1]),
                                     MonotoneCubic(x, channels[2]), MonotoneCubic(x, channels[3])};
    QGradientStops out;
    for (int k = 0; k <= 300; ++k) {
        const double p = k / 300.0;
        QColor c;
        c.setRgbF(std::clamp(curves[0].value(p), 0.0, 1.0), std::clamp(curves[1].value(p), 0.0, 1.0),
                  std::clamp(curves[2].value(p), 0.0, 1.0), std::clamp(curves[3].value(p), 0.0, 1.0));
        out.append({p, c});
    }
    return out;
}

QRect lightClippedRows(const QPainter* painter, const QPointF& origin, const QSize& size)
{
    const QRect whole(QPoint(0, 0), size);
    if (!painter->hasClipping())
        return whole;
    // Moves the clip into the picture's own coordinates, where row 0 is its top.
    const QRectF clip = painter->clipBoundingRect().translated(-origin);
    if (!(clip.height() > 0))
        return QRect();
    const double margin = 4;
    const double top = std::floor(clip.top() - margin), bottom = std::ceil(clip.bottom() + margin);
    if (!(bottom > 0) || !(top < size.height()))
        return QRect();
    // Limited while still double, so a huge clip cannot overflow the int. A clip over rows 40 to
    // 60 of a 100-row picture gives rows 36 to 64, a height of 28.
    const int first = int(std::max(0.0, top)), last = int(std::min(double(size.height()), bottom));
    return QRect(0, first, size.width(), last - first);
}

namespace {

// Below this many rows a canvas is painted by one painter on the calling thread.
constexpr int BandedRows = 256;

} // namespace

// Runs paint over the canvas in row strips on the band threads, each strip on a painter of its
// own clipped to its rows, so every pixel is the one a single painter gives. A strip's painter
// sees the canvas whole; strips are handed out from a shared counter so the middle rows, where
// most shapes lie, do not hold up one thread.
QImage copyLightPixels(const QImage& image, const QRect& area)
{
    // The row copy below relies on four bytes per pixel and an area inside the picture; anything
    // else goes to QImage::copy.
    if (image.depth() != 32 || area.isEmpty() || !image.rect().contains(area))
        return image.copy(area);
    QImage copy = newWorkImage(area.size(), image.format());
    if (copy.isNull())
        return copy;
    copy.setDotsPerMeterX(image.dotsPerMeterX());
    copy.setDotsPerMeterY(image.dotsPerMeterY());
    copy.setOffset(image.offset());
    for (const QString& key : image.textKeys())
        copy.setText(key, image.text(key));
    const uchar* from = image.constBits() + qsizetype(area.left()) * 4;
    // Taken once before the bands start: bits() may detach the image, which must not happen while
    // several threads write. Each band then fills rows of its own.
    uchar* to = copy.bits();
    const qsizetype fromStride = image.bytesPerLine(), toStride = copy.bytesPerLine();
    const size_t bytes = size_t(area.width()) * 4;
    const int top = area.top();
    ThreadUtil::runBands(area.height(), [&](int start, int end) {
        for (int y = start; y < end; ++y)
            std::memcpy(to + y * toStride, from + (top + y) * fromStride, bytes);
    });
    return copy;
}

// In strips, paint runs several times and on several threads at once, so it must draw the same
// picture on each call and not change shared state, such as a random generator, without guarding
// it.
void paintLightInStrips(QImage* canvas, bool whole, const std::function<void(QPainter*, const QRect& rows)>& paint)
{
    const int w = canvas->width(), h = canvas->height();
    const int threads = ThreadUtil::imageWorkerThreadCount();
    if (whole || h < BandedRows || threads <= 1) {
        QPainter painter(canvas);
        paint(&painter, canvas->rect());
        return;
    }
    uchar* bits = canvas->bits();
    const qsizetype stride = canvas->bytesPerLine();
    const QImage::Format format = canvas->format();
    // Keeps strips at 32 rows or more, up to four per thread: 300 rows on 8 threads give min(9,
    // 32) = 9 strips.
    const int strips = std::min(h / 32, threads * 4);
    std::atomic<int> next{0};
    // The band's range is ignored; each call takes strips until the counter runs out.
    ThreadUtil::runBands(threads, [&](int, int) {
        // An image accepts one active painter at a time, so each band wraps the same pixels in a
        // QImage of its own. Nothing is copied, and the canvas memory must outlive the views.
        QImage view(bits, w, h, stride, format);
        for (int strip = next++; strip < strips; strip = next++) {
            // One strip's bottom is the next one's top by the same formula, so rows are neither
            // missed nor painted twice. The 64-bit product avoids overflow.
            const int top = int(qint64(h) * strip / strips), bottom = int(qint64(h) * (strip + 1) / strips);
            const QRect rows(0, top, w, bottom - top);
            QPainter painter(&view);
            painter.setClipRect(rows);
            paint(&painter, rows);
        }
    });
}

