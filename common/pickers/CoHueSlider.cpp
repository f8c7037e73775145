/*
 * Lets the user pick a soft-edged range by dragging four handles over a colour or grey strip. The
 * handle widget owns the values and the mode: a press records the part hit and a copy of the
 * values, moves recompute them and emit valueChanged, and the release emits commit, which the
 * slider passes on as hueChanged. Values stay in strip units throughout dragging and painting.
 * Only range() and setRange() convert, and only in hue mode.
 */
#include "common/pickers/CoHueSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Strip units are centred on red: strip 180 shows hue 0.
int stripToHue(int u)
{
    // Strip 165 gives hue 345 and strip 195 gives hue 15. Both ends of the strip, 0 and 360, give
    // hue 180.
    return u < 180 ? u + 180 : u - 180;
}

// The inverse of stripToHue() except at the right end: strip 360 becomes hue 180, which comes back
// as strip 0.
int hueToStrip(int h)
{
    return h < 180 ? h + 180 : h - 180;
}

const QColor kLightGrey(192, 192, 192);
const QColor kGrey(128, 128, 128);

} // namespace

HueSlider_Handle::HueSlider_Handle(int mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
{
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMouseTracking(true);
}

void HueSlider_Handle::setValues(int outerLow, int innerLow, int innerHigh, int outerHigh)
{
    m_values[0] = outerLow;
    m_values[1] = innerLow;
    m_values[2] = innerHigh;
    m_values[3] = outerHigh;
    update();
}

int HueSlider_Handle::positionOf(int value) const
{
    const QRect r = contentsRect();
    // Adding 0.5 before floor rounds to the nearest pixel: with a left edge of 0 and a width of
    // 180, value 135 falls at 67.5 and gives 68.
    return int(std::floor(r.left() + double(value) * r.width() / 360.0 + 0.5));
}

int HueSlider_Handle::hitTest(int x) const
{
    const int a = x - 2;
    int p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = positionOf(m_values[i]);
    // The outer handles reach 6 pixels outwards but only 2 inwards, matching their painted shape,
    // which leans away from the range. They are tested first, so they win where they overlap an
    // inner handle; with p[0] at 100, x from 96 to 104 hits.
    if (p[0] - 6 <= a && a <= p[0] + 2)
        return 0;
    if (p[3] - 2 <= a && a <= p[3] + 6)
        return 3;
    if (std::abs(a - p[1]) <= 3)
        return 1;
    if (std::abs(a - p[2]) <= 3)
        return 2;
    // A zone whose low end lies right of its high end runs over the strip's edge, so both outer
    // pieces count: from 330 to 20, positions 350 and 5 are inside and 200 is not.
    auto between = [a](int lo, int hi) { return lo <= hi ? (a >= lo && a <= hi) : (a <= hi || a >= lo); };
    if (between(p[0], p[1]))
        return 4;
    if (between(p[1], p[2]))
        return 5;
    if (between(p[2], p[3]))
        return 6;
    return -1;
}

// Truncates towards zero, then brings hue values back by one turn: -5 becomes 355 and 370 becomes
// 10, while 360 is kept. Other modes get the truncated number unchanged.
int HueSlider_Handle::wrap(double x) const
{
    const int i = int(x);
    if (m_mode != 0)
        return i;
    if (i < 0)
        return i + 360;
    if (i <= 360)
        return i;
    return i - 360;
}

// Moves handle n to a and pushes the handles in its way. In hue mode the values may end up outside
// 0..360; mouseMoveEvent() folds them back after the call.
void HueSlider_Handle::moveHandle(int n, int a, bool forward)
{
    if (a == m_values[n])
        return;
    int d = m_values[n];
    if (m_mode == 0) {
        // Unroll the circle so that comparisons work across its ends.
        if (forward) {
            // A zone drag passes its target unwrapped, so a handle stored as 5 and heading for 370
            // has to be compared as 365.
            if (a > 360)
                d += 360;
            for (int i = 0; i < 4; ++i) {
                // Handles behind the old position are met only after a full turn, so they are
                // lifted by 360. Moving handle 2 from 350 to 360 with handle 3 at 5 turns that 5
                // into 365; it is then pushed to 366 and later folded to 6.
                if (i != n && m_values[i] < d)
                    m_values[i] += 360;
            }
        } else {
            if (a < 0)
                d -= 360;
            for (int i = 0; i < 4; ++i) {
                if (i != n && m_values[i] > d)
                    m_values[i] -= 360;
            }
        }
    }
    m_values[n] = a;
    // Push the neighbours ahead, keeping the least gap, at most once round.
    for (int step = 0; step < 4; ++step) {
        if (forward) {
            const int i = (n + 1) % 4;
            // Here d is the old position of the handle that just moved. A neighbour not ahead of
            // it is not in the way, which is also what stops ascending grey values from pushing
            // round the ends.
            if (d >= m_values[i])
                break;
            const int f = m_values[n] + m_minimumGaps[i];
            if (f <= m_values[i])
                break;
            // The pushed neighbour's old position has to be saved before it is overwritten,
            // because the next step compares the following handle with it.
            d = m_values[i];
            m_values[i] = f;
            n = i;
        } else {
            const int i = (n + 3) % 4;
            if (d <= m_values[i])
                break;
            const int f = m_values[n] - m_minimumGaps[i];
            if (f >= m_values[i])
                break;
            d = m_values[i];
            m_values[i] = f;
            n = i;
        }
    }
}

void HueSlider_Handle::updateCursor(int x)
{
    // During a drag the grabbed part decides the cursor, so it does not flicker when the pointer
    // passes over other parts.
    const int part = m_dragged >= 0 ? m_dragged : hitTest(x);
    if (part < 0)
        setCursor(Qt::ArrowCursor);
    else if (part <= 3)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(m_dragged >= 0 ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void HueSlider_Handle::mousePressEvent(QMouseEvent* event)
{
    // Has to be set before updateCursor(), which shows the closed hand only while a part is held.
    m_dragged = hitTest(event->pos().x());
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    m_lastX = m_pressX;
    updateCursor(event->pos().x());
    // Zone drags add the whole distance since the press to these copies, so truncating to int on
    // each move does not add up.
    std::copy(std::begin(m_values), std::end(m_values), std::begin(m_startValues));
}

void HueSlider_Handle::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragged < 0)
        return;
    // Cleared before updateCursor() so that the cursor again follows what lies under the pointer.
    // The commit goes out even if the pointer never moved.
    m_dragged = -1;
    updateCursor(event->pos().x());
    emit commit();
}

void HueSlider_Handle::mouseMoveEvent(QMouseEvent* event)
{
    updateCursor(event->pos().x());
    if (m_dragged < 0)
        return;
    const QRect r = contentsRect();
    // Both widths are divisors below.
    if (r.width() <= 0 || width() <= 0)
        return;
    const float c = std::clamp(float(event->pos().x()), 0.0f, float(r.right()));
    // f is the strip value under the pointer and e the distance from the press in strip units: at
    // width 180, pixel 68 gives f = 136, and a 10 pixel drag gives e = 20.
    const float f = c * 360.0f / r.width();
    const float e = (c - m_pressX) * 360.0f / width();
    const bool forward = c > m_lastX;
    const bool left = c < m_lastX;
    const int* s = m_startValues;
    switch (m_dragged) {
    case 0:
    case 1:
    case 2:
    case 3:
        moveHandle(m_dragged, int(std::floor(f + 0.5f)), forward);
        break;
    case 4:
        // The trailing handle of the zone is set directly and first; the leading one then goes
        // through moveHandle(), so it pushes whatever lies in the direction of travel. Case 6 does
        // the same for the high side.
        if (left) {
            m_values[1] = wrap(s[1] + e);
            moveHandle(0, int(s[0] + e), forward);
        } else {
            m_values[0] = wrap(s[0] + e);
            moveHandle(1, int(s[1] + e), forward);
        }
        break;
    case 5:
        // All four handles shift by the same distance, so the width and the softness of the range
        // are kept.
        for (int i = 0; i < 4; ++i)
            m_values[i] = wrap(s[i] + e);
        break;
    case 6:
        if (left) {
            m_values[3] = wrap(s[3] + e);
            moveHandle(2, int(s[2] + e), forward);
        } else {
            m_values[2] = wrap(s[2] + e);
            moveHandle(3, int(s[3] + e), forward);
        }
        break;
    default:
        break;
    }
    if (m_mode == 0) {
        // Undoes the unrolling of moveHandle(). Both 0 and 360 are left alone, though they stand
        // for the same hue.
        for (int& v : m_values) {
            if (v < 0)
                v += 360;
            else if (v > 360)
                v -= 360;
        }
    }
    m_lastX = event->pos().x();
    update();
    emit valueChanged();
}

void HueSlider_Handle::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = contentsRect();
    const double top = r.top();
    const double bottom = r.bottom();
    const double full = bottom - top;
    const double left = r.left();
    const double right = r.right();

    painter.setPen(QPen(kLightGrey, 1));
    painter.setBrush(kLightGrey);
    painter.drawRect(r);

    const int ol = m_values[0], il = m_values[1], ih = m_values[2], oh = m_values[3];
    const double pol = positionOf(ol), pil = positionOf(il), pih = positionOf(ih), poh = positionOf(oh);

    painter.setPen(kGrey);
    painter.setBrush(kGrey);
    // An inner range that crosses the strip's end has il above ih and is painted as two pieces,
    // one at each edge.
    if (il < ih) {
        painter.drawRect(QRectF(QPointF(pil, top), QPointF(pih, bottom)));
    } else {
        painter.drawRect(QRectF(QPointF(pil, top), QPointF(right, bottom)));
        painter.drawRect(QRectF(QPointF(left, top), QPointF(pih, bottom)));
    }

    // The low fall-off rises from outer low to inner low.
    if (ol < il) {
        painter.drawPolygon(QPolygonF({QPointF(pol - 4, bottom + 1), QPointF(pil, bottom + 1), QPointF(pil, top)}));
    } else {
        // The slope is cut at the strip's end, and h is its height there: from 350 to 20 the span
        // is 30, of which 10 lies before the end, so h is a third of the full height and both
        // pieces meet at it.
        const double span = 360 - ol + il;
        const double h = span > 0 ? full * (360 - ol) / span : 0;
        painter.drawPolygon(QPolygonF({QPointF(left, bottom - h), QPointF(left, bottom + 1), QPointF(pil, bottom + 1), QPointF(pil, top)}));
        painter.drawPolygon(QPolygonF({QPointF(pol - 4, bottom + 1), QPointF(right, bottom + 1), QPointF(right, bottom - h)}));
    }
    // The high fall-off falls from inner high to outer high.
    if (ih < oh) {
        painter.drawPolygon(QPolygonF({QPointF(pih + 1, top), QPointF(pih + 1, bottom + 1), QPointF(poh + 4, bottom + 1)}));
    } else {
        // The mirrored case, where g is the height left at the cut: from 340 to 10 the span is 30
        // and 10 units remain after the end, so g is a third. The test on span avoids dividing by
        // zero for 360 and 0.
        const double span = 360 - ih + oh;
        const double g = span > 0 ? full * oh / span : 0;
        painter.drawPolygon(QPolygonF({QPointF(pih + 1, top), QPointF(pih + 1, bottom + 1), QPointF(right, bottom + 1), QPointF(right, bottom - g)}));
        painter.drawPolygon(QPolygonF({QPointF(left, bottom - g), QPointF(left, bottom + 1), QPointF(poh + 4, bottom + 1)}));
    }

    // The handles are painted last so that the fall-off shapes do not cover them.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(kLightGrey);
    for (double x : {pil, pih})
        painter.drawRect(QRectF(QPointF(x - 1, top), QPointF(x + 1, bottom - 1)));
    const double mid = (top + bottom) / 2;
    painter.drawPolygon(QPolygonF({QPointF(pol, top), QPointF(pol - 4, mid), QPointF(pol - 4, bottom), QPointF(pol, bottom)}));
    painter.drawPolygon(QPolygonF({QPointF(poh, top), QPointF(poh + 4, mid), QPointF(poh + 4, bottom), QPointF(poh, bottom)}));
}

CoHueSlider::CoHueSlider(QWidget* parent, int mode)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFixedHeight(32);
    // Created before setMode(), which writes the mode through this pointer.
    m_handle = new HueSlider_Handle(mode, this);
    if (mode != Hue)
        m_handle->setValues(315, 345, 15, 45);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_handle);
    setMode(mode);
    connect(m_handle, &HueSlider_Handle::commit, this, &CoHueSlider::onHueCommit);
}

void CoHueSlider::range(int& outerLow, int& innerLow, int& innerHigh, int& outerHigh) const
{
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = m_handle->mode() == Hue ? stripToHue(m_handle->value(i)) : m_handle->value(i);
    outerLow = v[0];
    innerLow = v[1];
    innerHigh = v[2];
    outerHigh = v[3];
}

// Stores the values without ordering or limiting them and emits nothing. An inner low above the
// inner high is a valid range across red in degrees: 345 and 15 become strip 165 and 195.
void CoHueSlider::setRange(int outerLow, int innerLow, int innerHigh, int outerHigh)
{
    if (m_handle->mode() == Hue)
        m_handle->setValues(hueToStrip(outerLow), hueToStrip(innerLow), hueToStrip(innerHigh), hueToStrip(outerHigh));
    else
        m_handle->setValues(outerLow, innerLow, innerHigh, outerHigh);
    update();
}

// Rebuilds the gradient but keeps the four strip values, so after a switch the same numbers are
// read as greys or as hues.
void CoHueSlider::setMode(int mode)
{
    // Spans a unit width; paintEvent() stretches it to the widget, so resizing needs no new
    // gradient.
    QLinearGradient gradient(0, 0, 1, 0);
    if (mode == Hue) {
        // Places each hue where hueToStrip() would: hue 180 at 0, hue 0 at 0.5 and hue 179 at
        // 359/360.
        for (int i = 0; i <= 360; ++i)
            gradient.setColorAt((i >= 180 ? i - 180 : i + 180) / 360.0, QColor::fromHsv(i % 360, 255, 255, 128));
    } else {
        for (int k = 0; k <= 360; ++k) {
            const int g = k * 255 / 360;
            gradient.setColorAt(k / 360.0, QColor(g, g, g));
        }
    }
    m_gradient = gradient;
    m_handle->setMode(mode);
    update();
}

void CoHueSlider::reset()
{
    setMode(Hue);
    // In strip units, these are the hues 315, 345, 15 and 45. No signal is emitted.
    m_handle->setValues(135, 165, 195, 225);
    update();
}

void CoHueSlider::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!isEnabled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const QRect r = contentsRect();
    QBrush brush(m_gradient);
    QTransform t;
    // Points are scaled first and then moved: with a left edge of 2 and a width of 200, gradient
    // position 0.5 lands at 102.
    t.translate(r.left(), r.top());
    t.scale(r.width(), r.height());
    brush.setTransform(t);
    painter.fillRect(r, brush);
}

void CoHueSlider::onHueCommit()
{
    emit hueChanged();
}
