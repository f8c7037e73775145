/*
 * Keeps a value together with its position on an evenly divided groove, and converts between the
 * two through the stops and one ratio per segment. setRange() lays out that table; setValue() goes
 * from value to position, while the mouse handlers go from pixel to position to value. Painting
 * and hit tests read only the position. A press records the state that the following moves and the
 * release depend on, and the tracking flag decides whether a drag reports its values at once or on
 * release.
 */
#include "common/widgets/CoSlider.h"

#include "common/widgets/IconTools.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <climits>
#include <cmath>

int truncatedToInt(double v)
{
    // NaN fails every comparison, so it is sorted out first. The limits are tested before the cast
    // because converting a double that int cannot hold is undefined.
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

namespace {

bool isInvisible(const QBrush& brush)
{
    // Gradient and texture brushes count as visible whatever their colours are.
    return brush.style() == Qt::NoBrush || (brush.style() == Qt::SolidPattern && brush.color().alpha() == 0);
}

bool isTransparent(const QColor& color)
{
    // An invalid colour counts as transparent too, which lets callers pass QColor() to keep the
    // usual text colour.
    return !color.isValid() || color.alpha() == 0;
}

} // namespace

CoSlider::CoSlider(QWidget* parent)
    : QFrame(parent)
{
    m_textFont = font();
    m_textFont.setPixelSize(m_textSize);
    m_gradientLabelColor = m_textLowColor;
    m_gradientSuffixColor = m_textHighColor;
    setProperty("sliderType", QStringLiteral("normal"));
    // Without tracking, moves arrive only while a button is down, and the hover colour could not
    // follow the pointer.
    setMouseTracking(true);
}

void CoSlider::setRange(int min, const std::vector<int>& stops, int max)
{
    // A maximum below the minimum collapses the range to the single value min.
    const int top = max < min ? min : max;
    m_minimum = min;
    m_maximum = top;
    const int old = m_value;
    m_value = qBound(m_minimum, m_value, m_maximum);

    // The table holds both ends as well, so it has one entry more than m_ratios; the conversions
    // index stop i + 1 for segment i and depend on that.
    m_stops.clear();
    m_stops.push_back(min);
    m_stops.insert(m_stops.end(), stops.begin(), stops.end());
    m_stops.push_back(top);

    m_ratios.assign(1, 1.0);
    if (!stops.empty()) {
        // Each ratio tells how many values one groove unit covers. For 0 to 100 with a stop at 10
        // there are two segments of 50 units: the ratios are 10 / 50 = 0.2 and 90 / 50 = 1.8.
        const qint64 n = qint64(stops.size()) + 1;
        const qint64 q = (qint64(top) - min) / n;
        if (q > 0) {
            m_ratios.clear();
            for (size_t i = 0; i + 1 < m_stops.size(); ++i)
                m_ratios.push_back(double(qint64(m_stops[i + 1]) - m_stops[i]) / double(q));
        } else {
            // A range narrower than its number of segments cannot hold the stops apart.
            m_stops = {min, top};
        }
    }

    // Recomputed even if the value is unchanged, since the same value may sit elsewhere on the new
    // scale. The signal comes last, so slots see the finished state.
    m_position = valueToPosition(m_value);
    update();
    if (m_value != old)
        emit valueChanged(m_value);
}

void CoSlider::setRange(int min, int max)
{
    setRange(min, std::vector<int>(), max);
}

void CoSlider::setRange(int min, int stop, int max)
{
    setRange(min, std::vector<int>{stop}, max);
}

void CoSlider::setValue(int value)
{
    const int v = qBound(m_minimum, value, m_maximum);
    // Besides saving a repaint, this ends the loop between two widgets that set each other. It
    // also keeps the present position where several positions share one value.
    if (v == m_value)
        return;
    m_value = v;
    m_position = valueToPosition(v);
    update();
    emit valueChanged(m_value);
}

void CoSlider::setSliderType(int type)
{
    if (type == m_sliderType)
        return;
    // Any type other than Bar gets the normal look. The property has to change before the
    // re-polish below.
    m_sliderType = type;
    setProperty("sliderType", type == Bar ? QStringLiteral("bar") : QStringLiteral("normal"));
    // The style sheet selects on the property; it only applies after a re-polish.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void CoSlider::setLabel(const QString& text)
{
    if (text == m_label)
        return;
    m_label = text;
    update();
}

void CoSlider::setSuffix(const QString& text)
{
    if (text == m_suffix)
        return;
    m_suffix = text;
    update();
}

void CoSlider::setGrooveGradient(const QGradient& gradient, const QColor& labelColor, const QColor& suffixColor)
{
    // From here on the groove is painted with the gradient, and the groove background brushes no
    // longer count while the slider is enabled.
    m_gradientGroove = true;
    m_grooveGradient = gradient;
    m_gradientLabelColor = labelColor;
    m_gradientSuffixColor = suffixColor;
    update();
}

int CoSlider::segmentSpan() const
{
    // m_ratios always has at least one entry, so the division is defined; with exactly one, the
    // result is the whole range. The difference is taken in 64 bits because it may exceed int.
    const qint64 n = qint64(m_ratios.size());
    return int((qint64(m_maximum) - m_minimum) / n);
}

int CoSlider::valueToPosition(int value) const
{
    const size_t n = m_ratios.size();
    if (n == 1)
        return value;
    const double range = double(m_maximum) - m_minimum;
    for (size_t i = 0; i < n; ++i) {
        // With 0 to 100 and a stop at 10, value 55 lies in the second segment: (55 - 10) / 1.8 =
        // 25, plus 50 for the first segment, gives position 75. A value equal to a stop is matched
        // by the segment that ends there.
        if (m_stops[i] <= value && value <= m_stops[i + 1]) {
            const double r = m_ratios[i];
            // Two equal stops give a ratio of 0, which must not be divided by.
            const double offset = r != 0.0 ? (double(value) - m_stops[i]) / r : 0.0;
            return truncatedToInt(offset + (range / double(n)) * double(i) + m_minimum);
        }
    }
    return value;
}

int CoSlider::positionToValue(int position) const
{
    // Integer segments may end short of the maximum: 0 to 101 in two segments of 50 ends at 100.
    // This test makes the right end give the maximum all the same.
    if (position >= m_maximum)
        return m_maximum;
    const qint64 q = segmentSpan();
    int result = position;
    for (size_t i = 0; i < m_ratios.size(); ++i) {
        const qint64 lo = m_minimum + qint64(i) * q;
        const qint64 hi = lo + q;
        if (lo <= position && position <= hi) {
            // The reverse of the example in valueToPosition(): position 75 is 25 units into the
            // second segment, so 25 * 1.8 + 10 = 55.
            result = truncatedToInt(double(position - lo) * m_ratios[i] + m_stops[i]);
            break;
        }
    }
    return qBound(m_minimum, result, m_maximum);
}

double CoSlider::span() const
{
    // The distance the handle's centre can travel: half a handle stays free at each end.
    return QRectF(contentsRect()).width() - m_handleWidth;
}

int CoSlider::origin() const
{
    // The pixel where the centre stands at the minimum. With contents 108 wide from 0 and a handle
    // of 8, origin is 4 and span 100, so position 50 of 0 to 100 is drawn at x = 54.
    return truncatedToInt(QRectF(contentsRect()).left() + m_handleWidth * 0.5);
}

double CoSlider::handleCenter(int position) const
{
    const double range = double(m_maximum) - m_minimum;
    // An empty range would divide by zero; the handle then rests at the left end.
    if (range <= 0.0)
        return origin();
    return (double(position) - m_minimum) * span() / range + origin();
}

QRectF CoSlider::grooveRect() const
{
    const QRectF r = contentsRect();
    if (m_sliderType == Bar)
        return r;
    return QRectF(r.left(), r.center().y() - m_grooveHeight * 0.5, r.width(), m_grooveHeight) & r;
}

int CoSlider::firstStopNear(int position, double tolerance) const
{
    const qint64 q = segmentSpan();
    const double offset = double(position) - m_minimum;
    // Starts at 1 and stops before the last entry, so the two ends never snap. With two segments
    // of 50 and a tolerance of 5, positions 45 to 55 give 1. If several stops are within reach,
    // the lowest wins.
    for (size_t i = 1; i < m_ratios.size(); ++i) {
        if (std::abs(offset - double(qint64(i) * q)) <= tolerance)
            return int(i);
    }
    return -1;
}

int CoSlider::pointerToPosition(double t) const
{
    // A widget no wider than its handle leaves no travel, so each pointer place means the minimum.
    const double s = span();
    if (s <= 0.0)
        return m_minimum;
    // Multiplied before dividing, so a pixel per unit maps exactly onto whole values.
    const double p = t * (double(m_maximum) - m_minimum) / s + m_minimum;
    return qBound(m_minimum, truncatedToInt(p), m_maximum);
}

bool CoSlider::onHandle(const QPointF& pos) const
{
    const QRectF r = contentsRect();
    if (m_sliderType == Bar)
        return r.contains(pos);
    const double d = pos.x() - handleCenter(m_position);
    const double dy = pos.y() - r.center().y();
    // Compares squared distances with the squared radius: a handle of 8 gives 16, so an offset of
    // 3 and 2 pixels (13) is inside.
    return double(m_handleWidth) * m_handleWidth * 0.25 > d * d + dy * dy;
}

void CoSlider::updateHandleHover(const QPointF& pos)
{
    const bool hovered = onHandle(pos);
    if (hovered == m_handleHovered)
        return;
    m_handleHovered = hovered;
    update();
}

void CoSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    const QRectF r = contentsRect();
    const double x = event->localPos().x();
    const double d = x - handleCenter(m_position);
    bool grab = false;
    if (m_sliderType == Bar) {
        grab = std::abs(d) < m_handleWidth * 0.5;
    } else {
        // On the round handle, or else within a quarter of the height from the centre line: 6
        // pixels for a slider 24 high. A press elsewhere is ignored and so passes to the parent.
        const double dy = event->localPos().y() - r.center().y();
        grab = double(m_handleWidth) * m_handleWidth * 0.25 > d * d + dy * dy;
        // Neither on the handle nor near the groove line.
        if (!grab && !(std::abs(dy) < r.height() * 0.25)) {
            event->ignore();
            return;
        }
    }

    int newValue = m_value;
    if (grab) {
        // Grabbing 3 pixels right of the centre stores 3, which each move subtracts, so the handle
        // does not jump under the pointer. A press beside the handle brings its centre to the
        // pointer instead.
        m_pressOffset = d;
        m_pendingPosition = m_position;
    } else {
        m_pressOffset = 0.0;
        m_pendingPosition = pointerToPosition(x - origin());
        newValue = positionToValue(m_pendingPosition);
    }

    m_pressed = true;
    m_handleHovered = true;
    // Emitted before the new value is stored, so slots still read the old one.
    emit sliderPressed();
    m_position = m_pendingPosition;
    // A drag that begins near a stop marks it as already snapped; it does not hold the handle
    // until the pointer has left its tolerance once.
    m_snappedStop = firstStopNear(m_position, (double(m_maximum) - m_minimum) * m_snapTolerance);
    m_lastFreePosition = m_position;
    update();
    // Has to be taken before the value changes, because the release compares against it when
    // tracking is off.
    m_valueAtPress = m_value;
    if (newValue != m_value) {
        m_value = newValue;
        if (m_tracking)
            emit valueChanged(m_value);
    }
}

void CoSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        updateHandleHover(event->localPos());
        return;
    }
    const double t = std::trunc(event->localPos().x() - origin() - m_pressOffset);
    const int p = pointerToPosition(t);
    const double tolerance = (double(m_maximum) - m_minimum) * m_snapTolerance;
    // A tolerance of 0 would still match a position exactly on a stop, so snapping is skipped
    // altogether.
    const int stop = tolerance > 0.0 ? firstStopNear(p, tolerance) : -1;

    int newValue;
    if (stop < 0) {
        m_snappedStop = -1;
        m_lastFreePosition = p;
        m_pendingPosition = p;
        newValue = positionToValue(p);
    } else {
        const qint64 stopOffset = qint64(stop) * segmentSpan();
        // The stop holds only after the pointer has crossed it. With 0 to 100, a stop at 10 and
        // tolerance 5, dragging up runs freely through 47; at 51 the handle is held at position 50
        // with value 10, and it is free again at 56. Dragging down mirrors this.
        const bool beyond = stopOffset <= qint64(p) - m_minimum;
        const bool movingUp = p > m_lastFreePosition;
        const bool movingDown = p < m_lastFreePosition;
        if (stop != m_snappedStop && ((movingUp && beyond) || (movingDown && !beyond))) {
            // Held on the stop; the last free position stays so the next move snaps again.
            m_pendingPosition = int(m_minimum + stopOffset);
            newValue = m_stops[size_t(stop)];
        } else {
            m_lastFreePosition = p;
            m_pendingPosition = p;
            newValue = positionToValue(p);
        }
    }

    // Position and value are compared separately: where a ratio is below 1, the handle can move
    // without a new value, which needs a repaint but no signal.
    if (m_pendingPosition != m_position) {
        m_position = m_pendingPosition;
        update();
    }
    if (newValue != m_value) {
        m_value = newValue;
        if (m_tracking)
            emit valueChanged(m_value);
    }
}

void CoSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        // Without tracking, the whole drag is reported once here, before sliderReleased(), and not
        // at all if it ended on its first value.
        if (!m_tracking && m_value != m_valueAtPress)
            emit valueChanged(m_value);
        update();
        emit sliderReleased();
    }
    updateHandleHover(event->localPos());
}

void CoSlider::enterEvent(QEvent* event)
{
    m_pointerInside = true;
    update();
    QFrame::enterEvent(event);
}

void CoSlider::leaveEvent(QEvent* event)
{
    m_pointerInside = false;
    // During a drag the pointer may leave the widget; the hover state is then settled on release.
    if (!m_pressed)
        m_handleHovered = false;
    update();
    QFrame::leaveEvent(event);
}

bool CoSlider::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        QString text = toolTip();
        // The widget's own tooltip comes first. The clipped text dates from the last paint.
        if (text.isEmpty() && m_clippedTextToolTip)
            text = m_clippedText;
        if (text.isEmpty()) {
            // Ignoring the event lets the parent offer its tooltip.
            event->ignore();
            return true;
        }
        showWidgetToolTip(this, QPoint(0, -36), text);
        return true;
    }
    return QFrame::event(event);
}

void CoSlider::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const bool enabled = isEnabled();
    const QRectF r = contentsRect();
    const QRectF groove = grooveRect();
    const double hx = handleCenter(m_position);

    if (m_gradientGroove) {
        painter.setPen(Qt::NoPen);
        if (enabled) {
            QBrush brush(m_grooveGradient);
            // Maps the unit square onto the groove: for a groove at (0, 11) of size 108 x 2, the
            // corner (1, 1) lands on (108, 13).
            QTransform transform;
            transform.translate(groove.left(), groove.top());
            transform.scale(groove.width(), groove.height());
            brush.setTransform(transform);
            painter.setBrush(brush);
        } else {
            painter.setBrush(m_grooveBackgroundDisabled);
        }
        painter.drawRect(groove);
    } else {
        auto fill = [&](const QBrush& brush) {
            if (!isInvisible(brush))
                painter.fillRect(groove, brush);
        };
        // The base brush fills the full groove, then the low and high brushes go over it left and
        // right of the handle's centre. Where these are transparent, the base shows through.
        fill(enabled ? m_grooveBackground : m_grooveBackgroundDisabled);
        painter.setClipRect(QRectF(r.left(), r.top(), hx - r.left(), r.height()));
        fill(enabled ? m_grooveLowBackground : m_grooveBackgroundDisabled);
        painter.setClipRect(QRectF(hx, r.top(), r.right() - hx, r.height()));
        fill(enabled ? m_grooveHighBackground : m_grooveBackgroundDisabled);
        // Left on, the clip would cut away the handle's left half.
        painter.setClipping(false);
    }

    const bool bar = m_sliderType == Bar;
    if (!bar)
        m_clippedText.clear();
    // Under the pointer the handle covers the texts; otherwise the texts stay readable over it.
    if (bar && m_pointerInside)
        drawTexts(&painter);

    painter.setPen(Qt::NoPen);
    if (!enabled)
        painter.setBrush(m_handleDisabledColor);
    else if (m_pressed)
        painter.setBrush(m_handlePressedColor);
    else if (m_handleHovered)
        painter.setBrush(m_handleHoverColor);
    else
        painter.setBrush(m_handleColor);
    if (bar)
        painter.drawRect(QRectF(hx - m_handleWidth * 0.5, r.top(), m_handleWidth, r.height()));
    else
        painter.drawEllipse(QPointF(hx, r.center().y()), m_handleWidth * 0.5, m_handleWidth * 0.5);

    if (bar && !m_pointerInside)
        drawTexts(&painter);
}

void CoSlider::drawTexts(QPainter* painter)
{
    const bool enabled = isEnabled();
    painter->setFont(m_textFont);
    painter->setBrush(Qt::NoBrush);
    const QRectF rect = QRectF(contentsRect()).adjusted(m_textSpacing, 0, -m_textSpacing, 0);
    if (!m_label.isEmpty()) {
        QColor color = m_textLowColor;
        if (!enabled)
            color = m_textDisabledColor;
        else if (m_gradientGroove && !isTransparent(m_gradientLabelColor))
            color = m_gradientLabelColor;
        painter->setPen(color);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
    if (!m_suffix.isEmpty()) {
        QColor color = m_textHighColor;
        if (!enabled)
            color = m_textDisabledColor;
        else if (m_gradientGroove && !isTransparent(m_gradientSuffixColor))
            color = m_gradientSuffixColor;
        painter->setPen(color);
        painter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter, m_suffix);
    }
    // Each text is measured alone against the full width, so an overlap of the two does not count.
    // If both are too wide, the label is kept.
    const QFontMetricsF metrics(m_textFont, this);
    if (!m_label.isEmpty() && metrics.horizontalAdvance(m_label) > rect.width())
        m_clippedText = m_label;
    else if (!m_suffix.isEmpty() && metrics.horizontalAdvance(m_suffix) > rect.width())
        m_clippedText = m_suffix;
    else
        m_clippedText.clear();
}

void CoSlider::setHandleWidth(int width)
{
    if (width == m_handleWidth)
        return;
    // Also shifts origin() and span(), but the position is in groove units and needs no update.
    m_handleWidth = width;
    update();
}

void CoSlider::setHandleColor(const QColor& color)
{
    if (color == m_handleColor)
        return;
    m_handleColor = color;
    update();
}

void CoSlider::setHandleHoverColor(const QColor& color)
{
    if (color == m_handleHoverColor)
        return;
    m_handleHoverColor = color;
    update();
}

void CoSlider::setHandlePressedColor(const QColor& color)
{
    if (color == m_handlePressedColor)
        return;
    m_handlePressedColor = color;
    update();
}

void CoSlider::setHandleDisabledColor(const QColor& color)
{
    if (color == m_handleDisabledColor)
        return;
    m_handleDisabledColor = color;
    update();
}

void CoSlider::setGrooveHeight(int height)
{
    if (height == m_grooveHeight)
        return;
    m_grooveHeight = height;
    update();
}

void CoSlider::setGrooveBackground(const QBrush& brush)
{
    if (brush == m_grooveBackground)
        return;
    m_grooveBackground = brush;
    update();
}

void CoSlider::setGrooveBackgroundDisabled(const QBrush& brush)
{
    if (brush == m_grooveBackgroundDisabled)
        return;
    m_grooveBackgroundDisabled = brush;
    update();
}

void CoSlider::setGrooveLowBackground(const QBrush& brush)
{
    if (brush == m_grooveLowBackground)
        return;
    m_grooveLowBackground = brush;
    update();
}

void CoSlider::setGrooveHighBackground(const QBrush& brush)
{
    if (brush == m_grooveHighBackground)
        return;
    m_grooveHighBackground = brush;
    update();
}

void CoSlider::setTextSize(int size)
{
    if (size == m_textSize)
        return;
    m_textSize = size;
    // QFont accepts only pixel sizes above zero; for others the font keeps its last size, although
    // textSize() returns the new number.
    if (size > 0)
        m_textFont.setPixelSize(size);
    update();
}

void CoSlider::setTextSpacing(int spacing)
{
    if (spacing == m_textSpacing)
        return;
    m_textSpacing = spacing;
    update();
}

void CoSlider::setTextLowColor(const QColor& color)
{
    if (color == m_textLowColor)
        return;
    // Over a gradient groove this serves only when the gradient's label colour is transparent;
    // setTextHighColor() relates to the suffix in the same way.
    m_textLowColor = color;
    update();
}

void CoSlider::setTextHighColor(const QColor& color)
{
    if (color == m_textHighColor)
        return;
    m_textHighColor = color;
    update();
}

void CoSlider::setTextDisabledColor(const QColor& color)
{
    if (color == m_textDisabledColor)
        return;
    // Used for both texts when disabled, ahead of the gradient's colours.
    m_textDisabledColor = color;
    update();
}
