#include "common/pickers/CoGradientPolyEngine.h"

#include <QLinearGradient>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace CoGradientPolyEngine {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kTurn = 6.283185307179586;

// A smoothness outside 0..1 would carry a blend past its stops; channels stay in range.
double unit(double v)
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

// floor(v * 255 + 0.5) held to 0..255; between 1 and 255 the floor is the truncation, so no
// library call is needed.
int nearestByte(float v)
{
    const float n = v * 255.0f + 0.5f;
    return n < 1.0f ? 0 : (n >= 255.0f ? 255 : int(n));
}

// i / 255.0f for the bytes, worked out once: the same floats as the division.
struct ByteUnits {
    float value[256];
    ByteUnits()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = float(i) / 255.0f;
    }
};

inline float byteUnit(int i)
{
    static const ByteUnits units;
    return i >= 0 && i <= 255 ? units.value[i] : float(i) / 255.0f;
}

// Positions outside 0..1 (or not a number) are not stops: QGradient would only warn about them.
bool onRamp(double p)
{
    return p >= 0.0 && p <= 1.0;
}

QGradient gradientOf(const QGradientStops& stops)
{
    QLinearGradient g;
    for (const QGradientStop& s : stops) {
        if (onRamp(s.first))
            g.setColorAt(s.first, s.second);
    }
    return g;
}

int mix(int a, int b, double g)
{
    return qRound(a + (b - a) * g);
}

} // namespace

void registerMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<SliderHandle>("CoGradientPolyEngine::SliderHandle");
        qRegisterMetaType<vSliderHandle>("CoGradientPolyEngine::vSliderHandle");
        qRegisterMetaType<GradientItem>("CoGradientPolyEngine::GradientItem");
        qRegisterMetaType<QList<GradientItem>>("QList<CoGradientPolyEngine::GradientItem>");
    });
}

QGradient gradientFromHandles(const vSliderHandle& handles)
{
    QLinearGradient g;
    for (int i = 0; i < handles.size(); ++i) {
        const SliderHandle& c = handles.at(i);
        if (i > 0 && c.midpoint != 0) {
            const SliderHandle& p = handles.at(i - 1);
            const double at =
                ((double(c.location) - double(p.location)) * ((c.midpoint + 50) / 100.0) + double(p.location)) / 100.0;
            if (onRamp(at)) {
                const QColor mean(qRound((c.color.red() + p.color.red()) / 2.0),
                                  qRound((c.color.green() + p.color.green()) / 2.0),
                                  qRound((c.color.blue() + p.color.blue()) / 2.0),
                                  qRound((c.color.alpha() + p.color.alpha()) / 2.0));
                g.setColorAt(at, mean);
            }
        }
        const double at = double(c.location) / 100.0;
        if (onRamp(at))
            g.setColorAt(at, c.color);
    }
    return g;
}

vSliderHandle handlesFromGradient(const QGradient& gradient)
{
    vSliderHandle out;
    const QGradientStops stops = gradient.stops();
    out.reserve(stops.size());
    for (const QGradientStop& s : stops)
        out.append(SliderHandle{float(s.first) * 100.0f, 0, s.second});
    return out;
}

QGradient mergeGradients(const QGradient& color, const QGradient& opacity)
{
    QGradientStops c = color.stops();
    const QGradientStops all = opacity.stops();
    QGradientStops rest;
    // Opacity stops that sit exactly on a colour stop only lend it their alpha.
    for (const QGradientStop& o : all) {
        auto hit = std::find_if(c.begin(), c.end(), [&](const QGradientStop& s) { return s.first == o.first; });
        if (hit != c.end())
            hit->second.setAlpha(o.second.alpha());
        else
            rest.append(o);
    }
    if (c.size() < 2)
        return gradientOf(c);
    for (const QGradientStop& o : qAsConst(rest)) {
        if (c.first().first >= o.first) {
            QColor k = c.first().second;
            k.setAlpha(o.second.alpha());
            c.prepend({o.first, k});
        } else if (o.first >= c.last().first) {
            QColor k = c.last().second;
            k.setAlpha(o.second.alpha());
            c.append({o.first, k});
        } else {
            for (int j = 0; j + 1 < c.size(); ++j) {
                const QGradientStop& a = c.at(j);
                const QGradientStop& b = c.at(j + 1);
                if (a.first < o.first && o.first < b.first) {
                    const double g = (o.first - a.first) / (b.first - a.first);
                    const QColor k(mix(a.second.red(), b.second.red(), g), mix(a.second.green(), b.second.green(), g),
                                   mix(a.second.blue(), b.second.blue(), g), o.second.alpha());
                    c.insert(j + 1, {o.first, k});
                    break;
                }
            }
        }
    }
    if (!all.isEmpty()) {
        for (QGradientStop& s : c) {
            if (all.first().first >= s.first) {
                s.second.setAlpha(all.first().second.alpha());
            } else if (s.first >= all.last().first) {
                s.second.setAlpha(all.last().second.alpha());
            } else {
                for (int j = 0; j + 1 < all.size(); ++j) {
                    const QGradientStop& a = all.at(j);
                    const QGradientStop& b = all.at(j + 1);
                    if (a.first < s.first && s.first < b.first) {
                        const double g = (s.first - a.first) / (b.first - a.first);
                        s.second.setAlpha(mix(a.second.alpha(), b.second.alpha(), g));
                        break;
                    }
                }
            }
        }
    }
    return gradientOf(c);
}

namespace {

QColor tinted(const QColor& stop, const QColor& tint)
{
    const int grey = qRound(0.3f * float(stop.red()) + 0.59f * float(stop.green()) + 0.11f * float(stop.blue()));
    int r = tint.red(), g = tint.green(), b = tint.blue();
    setLum(r, g, b, grey);
    return QColor(r, g, b, 255);
}

} // namespace

QGradient tintGradient(const QGradient& gradient, const QColor& tint)
{
    QGradientStops stops = gradient.stops();
    for (QGradientStop& s : stops)
        s.second = tinted(s.second, tint);
    return gradientOf(stops);
}

void tintHandles(vSliderHandle& handles, const QColor& tint)
{
    for (SliderHandle& h : handles)
        h.color = tinted(h.color, tint);
}

QGradient tintAndMerge(const QGradient& color, const QGradient& opacity, const QColor& tint)
{
    return mergeGradients(tintGradient(color, tint), opacity);
}

void setLum(int& red, int& green, int& blue, int luminance)
{
    float c[3] = {byteUnit(red), byteUnit(green), byteUnit(blue)};
    const float d = byteUnit(luminance) - (0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]);
    for (float& v : c)
        v += d;
    const float l = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
    const float n = std::min({c[0], c[1], c[2]});
    const float x = std::max({c[0], c[1], c[2]});
    // The guards keep a target outside 0..255 from dividing by zero.
    if (n < 0.0f && l - n > 0.0f) {
        for (float& v : c)
            v = l + (v - l) * l / (l - n);
    }
    if (x > 1.0f && x - l > 0.0f) {
        for (float& v : c)
            v = l + (v - l) * (1.0f - l) / (x - l);
    }
    red = nearestByte(c[0]);
    green = nearestByte(c[1]);
    blue = nearestByte(c[2]);
}

QColor hsbToRgb(int hue, int saturation, int brightness)
{
    if (hue < 0 || saturation == 0)
        return QColor(brightness, brightness, brightness);
    const double h = (hue % 360) / 60.0;
    const int i = int(h);
    const double f = h - i;
    const double S = saturation / 255.0, V = brightness / 255.0;
    const int P = qRound(V * (1.0 - S) * 255.0);
    const int Q = qRound(V * (1.0 - f * S) * 255.0);
    const int T = qRound(V * (1.0 - (1.0 - f) * S) * 255.0);
    const int W = qRound(V * 255.0);
    auto byte = [](int v) { return qBound(0, v, 255); };
    switch (i) {
    case 0: return QColor(byte(W), byte(T), byte(P));
    case 1: return QColor(byte(Q), byte(W), byte(P));
    case 2: return QColor(byte(P), byte(W), byte(T));
    case 3: return QColor(byte(P), byte(Q), byte(W));
    case 4: return QColor(byte(T), byte(P), byte(W));
    default: return QColor(byte(W), byte(P), byte(Q));
    }
}

FilterGradient::FilterGradient(const QGradient& source) : gradient(source)
{
    easing.setType(QEasingCurve::InOutQuad);
    easing.setPeriod(1.0);
    if (gradient.stops().isEmpty())
        gradient.setStops({{0.0, QColor(0, 0, 0, 255)}, {1.0, QColor(255, 255, 255, 255)}});
    stops = gradient.stops();
    stopCount = stops.size();
    firstPos = stops.first().first;
    firstColor = stops.first().second;
    lastPos = stops.last().first;
    lastColor = stops.last().second;
    prepareStops();
}

FilterGradient::~FilterGradient() = default;

void FilterGradient::setRect(const QPointF& start, const QPointF& end)
{
    startPoint = start;
    endPoint = end;
    rect = QRectF(start, end);
    lengthSquared = rect.width() * rect.width() + rect.height() * rect.height();
    length = std::sqrt(lengthSquared);
    center = rect.center();
    radius = std::min(rect.width(), rect.height());
}

void FilterGradient::setAngle(double degrees)
{
    angle = degrees;
}

void FilterGradient::setScale(double percent)
{
    scale = percent;
}

void FilterGradient::setCenter(const QPointF& fractions)
{
    centerPos = fractions;
}

void FilterGradient::prepareOffset()
{
    offset = QPointF(rect.width() * (centerPos.x() - 0.5), rect.height() * (centerPos.y() - 0.5));
}

void FilterGradient::prepareStops()
{
    // The stops' channels as the blend reads them, taken once instead of through QColor's
    // accessors for every pixel; the same values, so the same results.
    m_fast.clear();
    m_fast.reserve(stops.size());
    for (const QGradientStop& s : qAsConst(stops))
        m_fast.append({s.first, 0.0, s.second.redF(), s.second.greenF(), s.second.blueF(), s.second.alphaF()});
    for (int i = 0; i + 1 < m_fast.size(); ++i) {
        const double span = m_fast.at(i + 1).pos - m_fast.at(i).pos;
        m_fast[i].invSpan = span > 0.0 ? 1.0 / span : 0.0;
    }
    m_firstAlpha = firstColor.alpha();
    m_lastAlpha = lastColor.alpha();
    // A ramp whose stops all have one alpha (an opaque opacity ramp, most often) blends that
    // alpha with itself everywhere: a(1 - w) + a w rounds back to a.
    m_constantAlpha = -1;
    if (!stops.isEmpty() && m_firstAlpha == m_lastAlpha) {
        m_constantAlpha = m_firstAlpha;
        for (const QGradientStop& s : qAsConst(stops)) {
            if (s.second.alpha() != m_firstAlpha)
                m_constantAlpha = -1;
        }
    }
    m_fastKey = stops.constData();
    m_quadEasing = easing.type() == QEasingCurve::InOutQuad;
}

const FilterGradient::FastStop* FilterGradient::fastStops(int n) const
{
    // Stops assigned after prepare (they are plain fields) are read from the list itself.
    if (m_fastKey == stops.constData() && m_fast.size() >= n)
        return m_fast.constData();
    return nullptr;
}

inline double FilterGradient::eased(double u) const
{
    // The renderers' own curve, computed here as QEasingCurve computes it (the same
    // operations, so the same bits) without its call through a function table per pixel;
    // another curve set before prepare() is asked itself.
    if (m_quadEasing) {
        double v = (u > 0.0 ? (u < 1.0 ? u : 1.0) : 0.0) * 2.0;
        if (v < 1)
            return v * v / 2.0;
        --v;
        return -0.5 * (v * (v - 2) - 1);
    }
    return easing.valueForProgress(u);
}

int FilterGradient::segmentAt(double t, double* u) const
{
    // stopCount and stops are plain fields; never read past the list whatever the count says.
    const int n = std::min(stopCount, int(stops.size()));
    if (const FastStop* f = fastStops(n)) {
        for (int i = 0; i + 1 < n; ++i) {
            if (f[i].pos < t && t <= f[i + 1].pos) {
                *u = (t - f[i].pos) * f[i].invSpan;
                return i;
            }
        }
        return -1;
    }
    for (int i = 0; i + 1 < n; ++i) {
        const double a = stops.at(i).first, b = stops.at(i + 1).first;
        if (a < t && t <= b) {
            *u = b == a ? 1.0 : (t - a) / (b - a);
            return i;
        }
    }
    return -1;
}

QColor FilterGradient::colorAt(double t) const
{
    if (stopCount <= 0)
        return QColor(255, 255, 255, 255);
    if (stopCount == 1 || t <= firstPos)
        return firstColor;
    if (t >= lastPos)
        return lastColor;
    const int n = std::min(stopCount, int(stops.size()));
    if (const FastStop* f = fastStops(n)) {
        // The same steps as below, on the taken channels and without calls.
        int i = 0;
        while (i + 1 < n && !(f[i].pos < t && t <= f[i + 1].pos))
            ++i;
        if (i + 1 >= n)
            return QColor(255, 255, 255, 255);
        const double u = (t - f[i].pos) * f[i].invSpan;
        const double e = eased(u);
        const double w = e * smoothness + u * (1.0 - smoothness);
        const FastStop& p = f[i];
        const FastStop& q = f[i + 1];
        return QColor::fromRgbF(unit(p.r * (1.0 - w) + q.r * w), unit(p.g * (1.0 - w) + q.g * w),
                                unit(p.b * (1.0 - w) + q.b * w), 1.0);
    }
    double u = 0;
    const int i = segmentAt(t, &u);
    if (i < 0)
        return QColor(255, 255, 255, 255);
    if (stops.at(i).first == stops.at(i + 1).first)
        return stops.at(i + 1).second;
    const double e = eased(u);
    const double w = e * smoothness + u * (1.0 - smoothness);
    const QColor& prev = stops.at(i).second;
    const QColor& next = stops.at(i + 1).second;
    return QColor::fromRgbF(unit(prev.redF() * (1.0 - w) + next.redF() * w),
                            unit(prev.greenF() * (1.0 - w) + next.greenF() * w),
                            unit(prev.blueF() * (1.0 - w) + next.blueF() * w), 1.0);
}

int FilterGradient::alphaAtPosition(double t) const
{
    if (stopCount <= 0)
        return 255;
    if (stopCount == 1 || t <= firstPos)
        return m_firstAlpha;
    if (t >= lastPos)
        return m_lastAlpha;
    if (m_constantAlpha >= 0 && fastStops(std::min(stopCount, int(stops.size()))))
        return t == t ? m_constantAlpha : 255;
    double u = 0;
    const int i = segmentAt(t, &u);
    if (i < 0)
        return 255;
    if (stops.at(i).first == stops.at(i + 1).first)
        return stops.at(i + 1).second.alpha();
    const double e = eased(u);
    // The easing bends the opacity ramp a third as much as the colour ramp.
    const double w = u * (1.0 - smoothness) + smoothness * (u + (e - u) / 3.0);
    const FastStop* f = fastStops(i + 2);
    const double from = f ? f[i].a : stops.at(i).second.alphaF();
    const double to = f ? f[i + 1].a : stops.at(i + 1).second.alphaF();
    return qRound(unit(from * (1.0 - w) + to * w) * 255.0);
}

void FilterLinearGradient::prepare()
{
    prepareStops();
    prepareOffset();
    const double w = std::abs(rect.width()), h = std::abs(rect.height());
    const double s = std::sin(angle * kDegree), c = std::cos(angle * kDegree);
    // The line's length goes from the width at 0 degrees to the height at 90, on wide and on
    // tall rectangles alike, so it always spans the rectangle and never shrinks to nothing.
    const double half = (w + std::abs(s) * (h - w)) / 2.0 * scale / 100.0;
    const QPointF mid = rect.center();
    // A rectangle given from right to left runs its line the other way.
    const double a = rect.width() < 0.0 ? half : -half, b = -a;
    startPoint = QPointF(mid.x() + c * a, mid.y() + s * a);
    endPoint = QPointF(mid.x() + c * b, mid.y() + s * b);
    const QPointF d = endPoint - startPoint;
    lengthSquared = d.x() * d.x() + d.y() * d.y();
    length = std::sqrt(lengthSquared);
    m_start = startPoint + offset;
    m_direction = d;
    m_invLengthSquared = lengthSquared > 0.0 ? 1.0 / lengthSquared : 0.0;
}

double FilterLinearGradient::linearPosition(int x, int y) const
{
    // The projection of the pixel onto the line as a fraction of its length: the law of cosines'
    // (d^2 + length^2 - e^2) / 2 is the dot product of P - S' and E' - S'. A line without
    // length (an empty rectangle) is all start.
    if (!(m_invLengthSquared > 0.0))
        return 0.0;
    return ((x - m_start.x()) * m_direction.x() + (y - m_start.y()) * m_direction.y()) * m_invLengthSquared;
}

double FilterLinearGradient::position(int x, int y) const
{
    const double t = linearPosition(x, y);
    return reverse ? 1.0 - t : t;
}

double FilterReflectGradient::position(int x, int y) const
{
    double t = linearPosition(x, y);
    if (t < 0.0)
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    const double folded = t <= 0.5 ? 2.0 * t : 2.0 * (1.0 - t);
    return reverse ? 1.0 - folded : folded;
}

void FilterRadialGradient::prepare()
{
    prepareStops();
    prepareOffset();
    center += offset;
    radius = scale * radius / 100.0;
    m_invRadius = radius > 0.0 ? 1.0 / radius : 0.0;
}

double FilterRadialGradient::position(int x, int y) const
{
    const double dx = x - center.x(), dy = y - center.y();
    const double d = std::sqrt(dy * dy + dx * dx);
    // Without a radius every pixel but the centre lies beyond it.
    const double t = m_invRadius > 0.0 ? std::min(d * m_invRadius, 1.0) : (d > 0.0 ? 1.0 : 0.0);
    return reverse ? 1.0 - t : t;
}

void FilterAngleGradient::prepare()
{
    prepareStops();
    prepareOffset();
    center += offset;
}

double FilterAngleGradient::position(int x, int y) const
{
    const double cx = center.x(), cy = center.y();
    const double y0 = startPoint.y();
    const double dc2 = (y - cy) * (y - cy) + (x - cx) * (x - cx);
    const double k = std::abs(cy) < 0.0001 ? 1.0 : 0.0;
    const double c = cy + k;
    const double dr2 = (y - y0 + k) * (y - y0 + k) + (x - cx) * (x - cx);
    double phi = 0.0;
    if (dc2 != 0.0) {
        // Rounding can carry the cosine a hair past +-1, which acos would turn into NaN.
        const double cosine = (c * c + dc2 - dr2) / (2.0 * std::sqrt(dc2) * c);
        phi = std::acos(std::clamp(cosine, -1.0, 1.0));
    }
    if (cx > x)
        phi = kTurn - phi;
    phi -= angle * kDegree;
    if (phi < 0.0)
        phi += kTurn;
    double t = phi / kTurn;
    if (reverse)
        t = 1.0 - t;
    return (t - 0.5) * 100.0 / scale + 0.5;
}

void FilterGradientMap::prepare()
{
    prepareStops();
    length = rect.width();
}

double FilterGradientMap::position(int x, int) const
{
    // A map without width has one entry: its start.
    const double t = length != 0.0 ? (x - startPoint.x()) / length : 0.0;
    return reverse ? 1.0 - t : t;
}

} // namespace CoGradientPolyEngine
