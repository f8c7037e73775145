/*
 * Edits a sorted list of gradient stops with the mouse and paints it as colour markers or as an
 * opacity graph. The base class runs the press, move and release cycle and asks the virtual
 * midpointAt, stopAt, makeStop and dragStop for whatever depends on a strip's geometry. A press
 * picks or inserts a stop and sets m_dragIndex, moves change that stop or a midpoint beside it,
 * and the release ends the drag with commit. A midpoint is stored in the stop at the right end of
 * its segment, so code for the right marker works on index m_selected + 1.
 */
#include "common/pickers/Gradient_SliderHandle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace CoGradientPolyButtonPrivate {

using CoGradientPolyEngine::SliderHandle;
using CoGradientPolyEngine::vSliderHandle;

namespace {

// Midpoints are offsets from the middle of their segment, so this range keeps them between 5 and
// 95 percent of its length.
constexpr int MinMidpoint = -45;
constexpr int MaxMidpoint = 45;

// For example, 99.9 gives 99 and -0.5 gives 0.
int clampLocation(double d)
{
    // Cut towards zero first, as the track reports whole percents.
    return std::clamp(int(d), 0, 100);
}

} // namespace

Gradient_SliderHandle::Gradient_SliderHandle(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is down, and the hover highlight
    // would not follow the pointer.
    setMouseTracking(true);
}

double Gradient_SliderHandle::xOfLocation(double location)
{
    // 50 percent lies at 0.5 * 414 + 8 = 215.
    return location / 100.0 * TrackWidth + TrackLeft;
}

// The result is not limited to the track: a pointer left of x = 8 gives a negative percent, so
// callers pass it through clampLocation.
double Gradient_SliderHandle::locationOfX(double x)
{
    return (x - TrackLeft) * 100.0 / TrackWidth;
}

// Needs an index from 1 to size - 1, as both ends of the segment are read unchecked. With stops at
// 20 and 60 and an offset of 25, the midpoint is at 0.75 * 40 + 20 = 50 percent, x = 215.
double Gradient_SliderHandle::midpointX(int index) const
{
    const double l0 = m_stops.at(index - 1).location;
    const double l1 = m_stops.at(index).location;
    const double m = m_stops.at(index).midpoint;
    return ((m + 50.0) / 100.0 * (l1 - l0) + l0) / 100.0 * TrackWidth + TrackLeft;
}

// The first stop has no segment on its left and the last none on its right. While one midpoint is
// the active part, the other marker cannot be hit, just as it is not painted.
bool Gradient_SliderHandle::hasMarker(int which) const
{
    if (m_selected < 0 || m_selected >= m_stops.size())
        return false;
    if (which == 1)
        return m_selected > 0 && (m_activePart == 0 || m_activePart == 1);
    return m_selected < m_stops.size() - 1 && (m_activePart == 0 || m_activePart == 2);
}

int Gradient_SliderHandle::markerAt(const QPoint& point, double top) const
{
    // The left marker is tested first and wins where the two boxes overlap.
    for (int which = 1; which <= 2; ++which) {
        if (!hasMarker(which))
            continue;
        const double mx = midpointX(which == 1 ? m_selected : m_selected + 1);
        if (QRectF(mx - 7, top, 14, 14).contains(point))
            return which;
    }
    return 0;
}

SliderHandle Gradient_SliderHandle::newStopAt(const QPoint& point) const
{
    SliderHandle stop;
    stop.location = float(clampLocation(locationOfX(point.x())));
    stop.midpoint = 0;
    stop.color = m_newColor;
    return stop;
}

int Gradient_SliderHandle::midpointAt(const QPoint&) const
{
    return 0;
}

// A result of -1 makes mousePressEvent treat the point as empty track and insert a stop there.
int Gradient_SliderHandle::stopAt(const QPoint&) const
{
    return -1;
}

SliderHandle Gradient_SliderHandle::makeStop(const QPoint&) const
{
    return SliderHandle();
}

void Gradient_SliderHandle::dragStop(const QPoint&, SliderHandle&)
{
}

// The <= steps past stops at an equal location, so putting 50 into 0, 50, 100 gives index 2.
// m_selected is left alone although later stops shift by one, so callers go on with the returned
// index.
int Gradient_SliderHandle::insertStop(const SliderHandle& stop)
{
    int index = 0;
    while (index < m_stops.size() && m_stops.at(index).location <= stop.location)
        ++index;
    m_stops.insert(index, stop);
    return index;
}

// Caches both midpoints beside the stop. The right one comes from the next stop and is 0 for the
// last stop.
void Gradient_SliderHandle::selectIndex(int index)
{
    m_selected = index;
    m_leftMidpoint = m_stops.at(index).midpoint;
    m_rightMidpoint = index + 1 < m_stops.size() ? m_stops.at(index + 1).midpoint : 0;
}

// Leaves the stop in place while the order holds, and otherwise reinserts and selects it. Meeting
// the left neighbour keeps the order but meeting the right one does not, in line with the tie rule
// of insertStop: in 0, 50, 100, moving stop 1 to 100 makes it stop 2.
void Gradient_SliderHandle::setStopPosition(int index, int location)
{
    if (index < 0 || index >= m_stops.size())
        return;
    m_stops[index].location = float(location);
    const float l = m_stops.at(index).location;
    const bool beforeLeft = index > 0 && l < m_stops.at(index - 1).location;
    const bool pastRight = index + 1 < m_stops.size() && l >= m_stops.at(index + 1).location;
    if (!beforeLeft && !pastRight)
        return;
    SliderHandle moved = m_stops.takeAt(index);
    // The old offset described a segment the stop has left, so it starts centred in the new one.
    moved.midpoint = 0;
    selectIndex(insertStop(moved));
}

// For a midpoint, 75 becomes offset 25, and 100 becomes 50, which is cut to 45. No signal is
// emitted, so a caller that depends on the new value must act on it itself.
void Gradient_SliderHandle::setSelectedValue(int value)
{
    if (m_selected < 0 || m_selected >= m_stops.size())
        return;
    const int midpoint = std::clamp(value - 50, MinMidpoint, MaxMidpoint);
    if (m_activePart == 0) {
        setStopPosition(m_selected, std::clamp(value, 0, 100));
    } else if (m_activePart == 1 && m_selected > 0) {
        // The cache and the stop are written together, since leftMidpointValue reads only the
        // cache.
        m_leftMidpoint = midpoint;
        m_stops[m_selected].midpoint = midpoint;
    } else if (m_activePart == 2 && m_selected + 1 < m_stops.size()) {
        m_rightMidpoint = midpoint;
        m_stops[m_selected + 1].midpoint = midpoint;
    }
    update();
}

// Gradient positions run from 0 to 1, so 0.25 becomes 25 percent. For a gradient without stops Qt
// returns black at 0 and white at 1, so the list then gets two entries.
void Gradient_SliderHandle::setStops(const QGradient& gradient)
{
    vSliderHandle stops;
    for (const QGradientStop& stop : gradient.stops()) {
        SliderHandle handle;
        handle.location = float(stop.first * 100.0);
        handle.midpoint = 0;
        handle.color = stop.second;
        stops.append(handle);
    }
    setHandles(stops);
}

// Does not sort: the list must arrive in location order, which insertStop and setStopPosition rely
// on. Clearing the selection keeps old indices from pointing into the new list.
void Gradient_SliderHandle::setHandles(const vSliderHandle& stops)
{
    m_stops = stops;
    m_hoverStop = -1;
    clearSelection();
}

// An index out of range removes nothing but still clears the selection. The stop after the removed
// one keeps its midpoint, which then applies to the joined segment.
void Gradient_SliderHandle::removeStop(int index)
{
    if (index >= 0 && index < m_stops.size())
        m_stops.remove(index);
    m_hoverStop = -1;
    clearSelection();
}

// Also ends a running drag, as moves and the release do nothing more once m_dragIndex is -1.
// m_activePart keeps its value, and no signal is emitted.
void Gradient_SliderHandle::clearSelection()
{
    m_selected = -1;
    m_dragIndex = -1;
    m_leftMidpoint = 0;
    m_rightMidpoint = 0;
    update();
}

void Gradient_SliderHandle::setSelectedColor(const QColor& color)
{
    if (m_selected < 0 || m_selected >= m_stops.size())
        return;
    m_stops[m_selected].color = color;
    m_newColor = color;
    update();
}

// Tests the selected stop's midpoint markers before the stops. A press on empty track inserts a
// stop and then carries on as if it had been hit, so one press can place and drag it.
void Gradient_SliderHandle::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    m_pressPoint = p;
    // Saved before the press changes anything, so the release can tell a second click on the same
    // part from a first one.
    m_selectedAtPress = m_selected;
    m_partAtPress = m_activePart;

    const bool hasSelection = m_selected >= 0 && m_selected < m_stops.size();
    if (hasSelection) {
        const int marker = midpointAt(p);
        if (marker != 0) {
            m_dragIndex = m_selected;
            m_activePart = marker;
            emit handleChanged(m_selected);
            update();
            return;
        }
        if (m_activePart != 0) {
            m_activePart = 0;
            emit handleChanged(m_selected);
        }
    }

    int index = stopAt(p);
    if (index < 0) {
        index = insertStop(makeStop(p));
        m_leftMidpoint = 0;
        m_rightMidpoint = 0;
        m_activePart = 0;
        emit valueChanged();
    }
    if (index == m_dragIndex)
        return;
    m_activePart = 0;
    m_dragIndex = index;
    if (index != m_selected) {
        selectIndex(index);
        // Stops made next take the colour of the one last picked.
        m_newColor = m_stops.at(index).color;
        emit handleChanged(index);
    }
    update();
}

void Gradient_SliderHandle::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    const int hoverMidpoint = m_selected >= 0 ? midpointAt(p) : 0;
    const int hoverStop = hoverMidpoint == 0 ? stopAt(p) : -1;
    if (hoverMidpoint != m_hoverMidpoint || hoverStop != m_hoverStop) {
        m_hoverMidpoint = hoverMidpoint;
        m_hoverStop = hoverStop;
        update();
    }
    if (m_dragIndex < 0 || m_dragIndex >= m_stops.size())
        return;

    const double d = locationOfX(p.x());
    const int i = m_dragIndex;
    if (m_activePart == 0) {
        // Must come before setStopPosition, which may take the stop out of the list and leave this
        // reference naming something else.
        dragStop(p, m_stops[i]);
        setStopPosition(i, clampLocation(d));
        // The stop may have passed a neighbour and been selected at a new index; the drag has to
        // follow it.
        m_dragIndex = m_selected;
    } else if (m_activePart == 1) {
        // Segments under one percent wide have no room to move their midpoint.
        const int width = i > 0 ? int(m_stops.at(i).location - m_stops.at(i - 1).location) : 0;
        if (width != 0) {
            const double c = clampLocation(d);
            // With neighbours at 20 and 60 and the pointer at 50 percent, this is (50 - 20) / 40 *
            // 100 - 50 = 25.
            const int m = std::clamp(qRound((c - m_stops.at(i - 1).location) / width * 100.0 - 50.0),
                                     MinMidpoint, MaxMidpoint);
            m_leftMidpoint = m;
            m_stops[i].midpoint = m;
        }
    } else if (m_activePart == 2) {
        const int width = i + 1 < m_stops.size() ? int(m_stops.at(i + 1).location - m_stops.at(i).location) : 0;
        if (width != 0) {
            const double c = clampLocation(d);
            const int m = std::clamp(qRound((c - m_stops.at(i).location) / width * 100.0 - 50.0),
                                     MinMidpoint, MaxMidpoint);
            m_rightMidpoint = m;
            m_stops[i + 1].midpoint = m;
        }
    }
    update();
    emit valueChanged();
}

// A click without movement on the part that was already selected clears the selection; anything
// else reports the selected index again. commit comes last, after the selection is settled.
void Gradient_SliderHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragIndex < 0)
        return;
    m_dragIndex = -1;
    if (m_selected >= 0) {
        if (m_selected == m_selectedAtPress && m_activePart == m_partAtPress && event->pos() == m_pressPoint) {
            m_selected = -1;
            m_activePart = -1;
            update();
            emit handleChanged(-1);
        } else {
            emit handleChanged(m_selected);
        }
    }
    emit commit();
}

void Gradient_SliderHandle::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_hoverStop != -1 || m_hoverMidpoint > 0) {
        m_hoverStop = -1;
        m_hoverMidpoint = -1;
        update();
    }
}

void Gradient_SliderHandle::paintEvent(QPaintEvent*)
{
}

// ---- colour strip

GradientPS_SliderHandle::GradientPS_SliderHandle(QWidget* parent)
    : Gradient_SliderHandle(parent)
{
    // The 414 pixel track plus 8 pixels at either end, so markers at 0 and 100 percent are not cut
    // off.
    setFixedSize(430, 30);
    m_newColor = QColor(255, 0, 0);
}

int GradientPS_SliderHandle::midpointAt(const QPoint& point) const
{
    // The box covers y 16 to 30, around the diamond painted at y 19 to 29.
    return markerAt(point, height() - 14);
}

int GradientPS_SliderHandle::stopAt(const QPoint& point) const
{
    for (int i = 0; i < m_stops.size(); ++i) {
        const double x = xOfLocation(m_stops.at(i).location);
        if (QRectF(x - 6, 0, 14, height()).contains(point))
            return i;
    }
    return -1;
}

SliderHandle GradientPS_SliderHandle::makeStop(const QPoint& point) const
{
    return newStopAt(point);
}

void GradientPS_SliderHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double b = height();
    const QColor hoverColor(0, 255, 255);
    for (int i = 0; i < m_stops.size(); ++i) {
        const double x = xOfLocation(m_stops.at(i).location);
        const bool selected = i == m_selected;
        QColor outline = selected ? QColor(102, 102, 102) : QColor(153, 153, 153);
        // Both -1 and 0 count as no hovered midpoint.
        if (i == m_hoverStop && m_hoverMidpoint <= 0)
            outline = hoverColor;
        painter.setPen(QPen(outline, 1));
        painter.setBrush(selected ? QColor(102, 102, 102) : QColor(153, 153, 153));
        const QPointF marker[5] = {{x, b}, {x - 4, b - 8}, {x - 4, b - 11}, {x + 4, b - 11}, {x + 4, b - 8}};
        painter.drawPolygon(marker, 5);
        QColor swatch = m_stops.at(i).color;
        // The swatch shows the plain colour, whatever alpha the stop carries.
        swatch.setAlpha(255);
        painter.setBrush(swatch);
        painter.drawRect(selected ? QRectF(x - 4, b - 27, 8, 16) : QRectF(x - 4, b - 19, 8, 8));
    }
    if (m_stops.size() < 2 || m_selected < 0 || m_selected >= m_stops.size())
        return;
    for (int which = 1; which <= 2; ++which) {
        if (which == 1 && (m_selected == 0 || m_activePart == 2))
            continue;
        if (which == 2 && (m_selected == m_stops.size() - 1 || m_activePart == 1))
            continue;
        const double mx = midpointX(which == 1 ? m_selected : m_selected + 1);
        painter.setPen(QPen(m_hoverMidpoint == which ? hoverColor : QColor(153, 153, 153), 1));
        painter.setBrush(Qt::black);
        const QPointF diamond[4] = {{mx, b - 11}, {mx - 5, b - 6}, {mx, b - 1}, {mx + 5, b - 6}};
        painter.drawPolygon(diamond, 4);
    }
}

// ---- opacity strip

GradientOpacity_SliderHandle::GradientOpacity_SliderHandle(QWidget* parent)
    : Gradient_SliderHandle(parent)
{
    // The graph ends at y = 100; the last 10 pixels hold the lower half of the handles and
    // diamonds centred on that line.
    setFixedSize(430, 110);
    m_newColor = QColor(255, 255, 255, 255);
}

double GradientOpacity_SliderHandle::yOfAlpha(int alpha)
{
    // Alpha 51 lies at 20 + 204 * 80 / 255 = 84.
    return 20.0 + (255 - alpha) * 80.0 / 255.0;
}

int GradientOpacity_SliderHandle::midpointAt(const QPoint& point) const
{
    return markerAt(point, 100 - 7);
}

int GradientOpacity_SliderHandle::stopAt(const QPoint& point) const
{
    for (int i = 0; i < m_stops.size(); ++i) {
        const double x = xOfLocation(m_stops.at(i).location);
        const double y = yOfAlpha(m_stops.at(i).color.alpha());
        if (QRectF(x - 7, y - 7, 14, 14).contains(point))
            return i;
    }
    return -1;
}

SliderHandle GradientOpacity_SliderHandle::makeStop(const QPoint& point) const
{
    SliderHandle stop = newStopAt(point);
    // Reverses yOfAlpha: y = 84 gives 51, and points above or below the graph are held to 255 or
    // 0.
    stop.color.setAlpha(std::clamp(qRound((100.0 - point.y()) / 80.0 * 255.0), 0, 255));
    return stop;
}

void GradientOpacity_SliderHandle::dragStop(const QPoint& point, SliderHandle& stop)
{
    // Above the graph the result passes 255, as y = 10 gives 286, and the clamp cuts it. The cast
    // drops the fraction, so y = 60 gives 127.
    const double a = (80 - std::min(80, point.y() - 20)) * 255.0 / 80.0;
    stop.color.setAlpha(std::clamp(int(a), 0, 255));
}

void GradientOpacity_SliderHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF graph(QPointF(8, 20), QPointF(width() - 8, 100));
    QPen framePen(QColor(55, 55, 55), 1);
    framePen.setCapStyle(Qt::FlatCap);
    painter.setPen(framePen);
    painter.setBrush(QColor(45, 45, 45, 128));
    painter.drawRect(graph);
    QPen dashPen = framePen;
    dashPen.setDashPattern({2, 2});
    painter.setPen(dashPen);
    for (int y : {40, 60, 80})
        painter.drawLine(QPointF(graph.left(), y), QPointF(graph.right(), y));

    const double left = TrackLeft;
    const double right = TrackLeft + TrackWidth;
    painter.setPen(QPen(QColor(102, 102, 102), 1));
    painter.setBrush(Qt::NoBrush);
    QVector<QPointF> points;
    for (const SliderHandle& stop : m_stops)
        points.append(QPointF(xOfLocation(stop.location), yOfAlpha(stop.color.alpha())));
    if (points.size() == 1) {
        painter.drawLine(QPointF(left, points[0].y()), QPointF(right, points[0].y()));
    } else if (points.size() > 1) {
        for (int i = 0; i + 1 < points.size(); ++i)
            painter.drawLine(points[i], points[i + 1]);
        // Opacity continues flat from the end stops to the track ends. The exact comparison holds
        // because locations 0 and 100 map to exactly 8 and 422.
        if (points.first().x() != left)
            painter.drawLine(QPointF(left, points.first().y()), points.first());
        if (points.last().x() != right)
            painter.drawLine(points.last(), QPointF(right, points.last().y()));
    }

    const QColor hoverColor(0, 255, 255);
    for (int i = 0; i < points.size(); ++i) {
        // Opaque stops are filled black, fully transparent ones white.
        const int grey = 255 - m_stops.at(i).color.alpha();
        QColor outline = Qt::white;
        if (i == m_hoverStop && m_hoverMidpoint <= 0)
            outline = hoverColor;
        else if (i == m_selected)
            outline = QColor(36, 203, 249);
        painter.setPen(QPen(outline, 2));
        painter.setBrush(QColor(grey, grey, grey));
        painter.drawEllipse(points[i], 5, 5);
        painter.setPen(QPen(QColor(55, 55, 55), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(points[i], 6, 6);
    }

    if (m_stops.size() < 2 || m_selected < 0 || m_selected >= m_stops.size())
        return;
    for (int which = 1; which <= 2; ++which) {
        if (which == 1 && (m_selected == 0 || m_activePart == 2))
            continue;
        if (which == 2 && (m_selected == m_stops.size() - 1 || m_activePart == 1))
            continue;
        const double mx = midpointX(which == 1 ? m_selected : m_selected + 1);
        // The guide line is put on a whole x, while the diamond keeps the exact position.
        const double lineX = std::round(mx);
        painter.setPen(QPen(QColor(36, 203, 249), 1));
        painter.drawLine(QPointF(lineX, 20), QPointF(lineX, 100));
        painter.setPen(QPen(m_hoverMidpoint == which ? hoverColor : QColor(55, 55, 55), 1));
        painter.setBrush(QColor(36, 203, 249));
        const QPointF diamond[4] = {{mx, 95}, {mx - 5, 100}, {mx, 105}, {mx + 5, 100}};
        painter.drawPolygon(diamond, 4);
    }
}

} // namespace CoGradientPolyButtonPrivate
