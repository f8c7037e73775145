/*
 * Implements two picker pages, each pairing a two-dimensional pick area with a vertical bar. A
 * mouse press or drag goes through track, which turns the position into a colour or value and
 * reports it only when it changed; the page stores the area's colour and emits it again. A bar
 * feeds its area directly: the value bar changes the wheel's colour at once, while the hue bar
 * only recolours the square. Setting a page's colour from outside updates both children with their
 * signals blocked.
 */
#include "common/pickers/CoColorHsvPages.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace CoColorButtonPrivate {

namespace {

// Halves round up (2.5 -> 3, -2.5 -> -2).
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

int clampHue(int hue)
{
    // QColor gives hue -1 for greys, which becomes 0 here. 360 is let through as the top of the
    // hue bar, so users of the result take it modulo 360 before building a colour.
    return std::clamp(hue, 0, 360);
}

QColor opaque(const QColor& color)
{
    QColor c = color;
    c.setAlpha(255);
    return c;
}

void drawMarker(QPainter* painter, const QPoint& centre, int value)
{
    // The ring is white on dark colours and black on bright ones, to stay visible on what it
    // marks.
    painter->setPen(value <= 128 ? QColor(Qt::white) : QColor(Qt::black));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(centre, 12, 12);
}

} // namespace

ColorBar::ColorBar(int maximum, QWidget* parent)
    : QWidget(parent)
    , m_maximum(maximum)
{
}

// Keeps a second gradient of the same stops turned to their brightness, which paintEvent uses
// while the bar is disabled. Pure red gives 0.299 * 255 = 76.2, so grey level 76.
void ColorBar::setStops(const QGradientStops& stops)
{
    m_colorGradient.setStops(stops);
    QGradientStops grey;
    grey.reserve(stops.size());
    for (const QGradientStop& stop : stops) {
        const QColor& c = stop.second;
        const float luma = 0.299f * float(c.red()) + 0.587f * float(c.green()) + 0.114f * float(c.blue());
        const int level = std::clamp(int(std::lround(luma)), 0, 255);
        grey.append({stop.first, QColor(level, level, level)});
    }
    m_greyGradient.setStops(grey);
}

QSize ColorBar::sizeHint() const
{
    return QSize(24, 64);
}

void ColorBar::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

int ColorBar::valueAt(const QPoint& pos) const
{
    const QRect r = rect();
    const int h = r.height();
    if (h <= 0)
        return m_maximum;
    // Clamped, so a drag beyond either end stays at the maximum or 0. With maximum 360 and height
    // 200, y = 50 gives 360 - 50 * 360 / 200 = 270.
    const int d = std::clamp(pos.y() - r.top(), 0, h);
    return m_maximum - d * m_maximum / h;
}

void ColorBar::track(const QPoint& pos)
{
    const int v = valueAt(pos);
    if (v == m_value)
        return;
    m_value = v;
    // Remembered for the release, which is the one moment a bar without tracking reports its
    // value.
    m_changed = true;
    update();
    if (m_tracking)
        emitValue(v);
}

void ColorBar::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_changed = false;
    track(event->pos());
}

void ColorBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        track(event->pos());
}

void ColorBar::mouseReleaseEvent(QMouseEvent*)
{
    // With tracking on, track has already emitted the value. A press that never moved the marker
    // reports nothing.
    if (m_pressed && !m_tracking && m_changed)
        emitValue(m_value);
    m_pressed = false;
    m_changed = false;
}

void ColorBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    QLinearGradient& gradient = isEnabled() ? m_colorGradient : m_greyGradient;
    // The span follows the present height on each paint, so a resize needs no handling of its own.
    gradient.setStart(0, 0);
    gradient.setFinalStop(0, r.height());
    painter.setPen(Qt::NoPen);
    painter.fillRect(r, gradient);
    // The inverse of valueAt, less half the marker's height of 16. Value 270 of 360 on a height of
    // 200 gives 200 - 150 - 8 = 42, which centres the marker on y = 50.
    const int y = r.top() + r.height() - r.height() * m_value / m_maximum - 8;
    const QRect marker(1, y, r.width() - 2, 16);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(marker);
    painter.setPen(Qt::white);
    painter.drawRect(marker.adjusted(1, 1, -1, -1));
}

HueSlider::HueSlider(QWidget* parent)
    : ColorBar(360, parent)
{
    QGradientStops stops;
    // Hue 360 lands at position 0 (the top) and hue 0 at 1. The modulo is needed because fromHsv
    // takes hues only up to 359.
    for (int i = 0; i <= 360; ++i)
        stops.append({double(360 - i) / 360.0, QColor::fromHsv(i % 360, 255, 255)});
    // The loop made the positions in falling order, but gradient stops must be sorted from lowest
    // to highest.
    std::reverse(stops.begin(), stops.end());
    setStops(stops);
}

ValSlider::ValSlider(QWidget* parent)
    : ColorBar(255, parent)
{
    QGradientStops stops;
    for (int i = 0; i <= 255; ++i)
        stops.append({double(255 - i) / 255.0, QColor::fromHsv(0, 0, i)});
    std::reverse(stops.begin(), stops.end());
    setStops(stops);
}

SatValWidget::SatValWidget(QWidget* parent)
    : ColorPickArea(parent)
{
    setMinimumSize(255, 255);
    m_vertical.setColorAt(0, Qt::white);
    m_vertical.setColorAt(1, Qt::black);
    m_horizontal.setColorAt(0, Qt::white);
    m_horizontal.setColorAt(1, QColor::fromHsv(0, 255, 255));
}

// Leaves the stored colour as it is and emits nothing; paintEvent then drops the marker if that
// colour has another hue.
void SatValWidget::setHue(int hue)
{
    m_hue = clampHue(hue);
    m_horizontal.setColorAt(1, QColor::fromHsv(m_hue % 360, 255, 255));
    update();
}

QColor SatValWidget::colorAt(const QPoint& pos) const
{
    const QRect r = rect();
    // At least 1, so an empty widget does not divide by zero.
    const double w = qMax(1, r.width());
    const double h = qMax(1, r.height());
    // On a width of 300, x = 150 gives 127.5 and so saturation 128; positions outside are clamped
    // to the edges.
    const int s = roundHalfUp(std::clamp(double(pos.x() - r.left()), 0.0, w) * 255.0 / w);
    const int v = roundHalfUp(255.0 - std::clamp(double(pos.y() - r.top()), 0.0, h) * 255.0 / h);
    return QColor::fromHsv(m_hue % 360, s, v, 255);
}

void ColorPickArea::track(const QPoint& pos)
{
    const QColor c = colorAt(pos);
    // Compared with the stored colour, which setColor also writes, so a press on the colour
    // already set emits nothing.
    if (c == m_color)
        return;
    m_color = c;
    update();
    emit colorChanged(c);
}

void ColorPickArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    track(event->pos());
}

void ColorPickArea::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        track(event->pos());
}

void ColorPickArea::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
}

void ColorPickArea::mouseDoubleClickEvent(QMouseEvent*)
{
    // The first press of the double click has already tracked the position, so m_color is the
    // colour to select. Clearing the flag keeps a move before the second release from tracking.
    m_pressed = false;
    emit colorSelected(m_color);
}

void SatValWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect r = rect();
    m_vertical.setStart(0, 0);
    m_vertical.setFinalStop(0, r.height());
    m_horizontal.setStart(0, 0);
    m_horizontal.setFinalStop(r.width(), 0);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(r, m_vertical);
    // White-to-hue times white-to-black: saturation along x, value along y.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(r, m_horizontal);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The marker has a place only on the square of its own hue. A grey whose hue reads -1 counts
    // as hue 0.
    if (clampHue(m_color.hsvHue()) % 360 == m_hue % 360) {
        const int s = m_color.hsvSaturation();
        const int v = m_color.value();
        const QPoint centre(s * r.width() / 255 + r.left(), r.height() * (255 - v) / 255 + r.top());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawMarker(&painter, centre, v);
    }
}

HueSatWidget::HueSatWidget(QWidget* parent)
    : ColorPickArea(parent)
{
    setMinimumSize(255, 255);
}

void HueSatWidget::setValue(int value)
{
    const int v = std::clamp(value, 0, 255);
    if (v == m_value)
        return;
    m_value = v;
    rebuildWheel();
    update();
}

// Works in two stages: the disc and each pixel's hue and saturation are computed once per size,
// then coloured for the current value. The wheel is a square of the widget's shorter side.
void HueSatWidget::rebuildWheel()
{
    const int a = qMin(width(), height());
    // Below 3 the radius would be 0, and the saturation divides by it.
    if (a < 3) {
        m_wheel = QImage();
        m_disc = QImage();
        m_hueSat.clear();
        return;
    }
    const int r = (a - 1) / 2;
    if (m_disc.width() != a) {
        // The geometry changes only with the size; the value bar moves far more often.
        m_disc = QImage(a, a, QImage::Format_ARGB32_Premultiplied);
        m_disc.fill(Qt::transparent);
        {
            QPainter painter(&m_disc);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(1, 1, a - 3, a - 3));
        }
        m_hueSat.assign(size_t(a) * size_t(a), -1);
        for (int y = 0; y < a; ++y) {
            const int dy = y - r;
            for (int x = 0; x < a; ++x) {
                const int dx = x - r;
                const int d = roundHalfUp(std::sqrt(double(dx * dx + dy * dy)));
                if (d > r)
                    continue;
                const int angle = roundHalfUp(std::atan2(double(dy), double(dx)) * 57.29577951308232);
                // y grows downward, so the angle is negated to make hue run counter-clockwise:
                // straight up is -90 degrees and gives hue 90. At distance 50 of radius 100 the
                // saturation is 127, stored as 90 * 256 + 127 = 23167.
                m_hueSat[size_t(y) * size_t(a) + size_t(x)] = ((360 - angle) % 360) * 256 + d * 255 / r;
            }
        }
    }
    // One conversion per hue and saturation that occurs, not one per pixel; 0 marks "not yet"
    // (every colour is opaque).
    std::vector<QRgb> colours(360 * 256, 0);
    // Coloured on a copy, because the disc's alpha is needed again for the next value.
    QImage image = m_disc.copy();
    for (int y = 0; y < a; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int* hs = m_hueSat.data() + size_t(y) * size_t(a);
        for (int x = 0; x < a; ++x) {
            const int key = hs[x];
            if (key < 0)
                continue;
            QRgb& rgb = colours[size_t(key)];
            // Shift and mask undo the packing. The largest key, 359 * 256 + 255, is the table's
            // last index.
            if (rgb == 0)
                rgb = QColor::fromHsv(key >> 8, key & 255, m_value).rgb();
            // The alpha comes from the disc, which keeps the rim smooth, and the format requires
            // premultiplied colour.
            line[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), qAlpha(line[x])));
        }
    }
    m_wheel = image;
}

QColor HueSatWidget::colorAt(const QPoint& pos) const
{
    const int a = qMin(width(), height());
    // Returning the current colour makes track see no change.
    if (a < 3)
        return m_color;
    const int r = (a - 1) / 2;
    const int dx = pos.x() - r;
    const int dy = pos.y() - r;
    const int d = roundHalfUp(std::sqrt(double(dx) * dx + double(dy) * dy));
    const int angle = roundHalfUp(std::atan2(double(dy), double(dx)) * 57.29577951308232);
    // Beyond the rim the saturation stays at 255, so a drag outside the disc still picks the hue
    // in that direction.
    return QColor::fromHsv((360 - angle) % 360, qMin(d * 255 / r, 255), m_value, 255);
}

// The user's path from the value bar: unlike setValue it also carries the new value into the
// colour and reports it.
void HueSatWidget::onValChanged(int value)
{
    const int v = std::clamp(value, 0, 255);
    if (v == m_value)
        return;
    m_value = v;
    rebuildWheel();
    update();
    m_color = QColor::fromHsv(m_color.hsvHue(), m_color.hsvSaturation(), m_value, 255);
    emit colorChanged(m_color);
}

void HueSatWidget::paintEvent(QPaintEvent*)
{
    const int a = qMin(width(), height());
    // A resize is noticed here, at the next paint, by the wheel no longer fitting the shorter
    // side.
    if (m_wheel.width() != a)
        rebuildWheel();
    if (m_wheel.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, m_wheel);
    const int r = (a - 1) / 2;
    // Turns hue back into a screen angle: hue 90 gives 270 degrees, whose sine of -1 puts the
    // marker at the top.
    const double t = double((360 - m_color.hsvHue()) % 360) * M_PI / 180.0;
    // At value 0 every place is black, so the marker goes to the centre.
    const int sat = m_value == 0 ? 0 : m_color.hsvSaturation();
    const int e = r * sat / 255;
    const QPoint centre(roundHalfUp(e * std::cos(t) + r), roundHalfUp(e * std::sin(t) + r));
    drawMarker(&painter, centre, m_color.value());
}

ColorPage::ColorPage(QWidget* parent)
    : QWidget(parent)
{
}

void ColorPage::onColorChanged(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged(color);
}

void ColorPage::onColorSelected(QColor color)
{
    // No comparison here: selecting the colour already held must still be passed on.
    m_color = color;
    emit colorSelected(color);
}

SelectionWidget::SelectionWidget(QWidget* parent)
    : ColorPage(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_square = new SatValWidget(this);
    m_bar = new HueSlider(this);
    // With tracking the square recolours during the drag, not just at the release.
    m_bar->setTracking(true);
    layout->addWidget(m_square, 1);
    layout->addWidget(m_bar, 0);
    connect(m_bar, &HueSlider::hueChanged, m_square, &SatValWidget::onHueChanged);
    connect(m_square, &SatValWidget::colorChanged, this, &SelectionWidget::onColorChanged);
    connect(m_square, &SatValWidget::colorSelected, this, &SelectionWidget::onColorSelected);
}

void SelectionWidget::setColor(const QColor& color)
{
    const QColor c = opaque(color);
    m_color = c;
    const int hue = clampHue(c.hsvHue());
    {
        const QSignalBlocker blocker(m_bar);
        m_bar->setValue(hue);
    }
    const QSignalBlocker blocker(m_square);
    // A colour the square itself reported may come back through here; it is then left untouched,
    // hue included. Otherwise the colour is set first, as it is setHue that asks for the repaint.
    if (c != m_square->color()) {
        m_square->setColor(c);
        m_square->setHue(hue);
    }
}

WheelTabWidget::WheelTabWidget(QWidget* parent)
    : ColorPage(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_wheel = new HueSatWidget(this);
    m_bar = new ValSlider(this);
    m_bar->setTracking(true);
    // Matches the wheel's starting value of 255, and is set before the bar is connected.
    m_bar->setValue(255);
    layout->addWidget(m_wheel, 1);
    layout->addWidget(m_bar, 0);
    connect(m_bar, &ValSlider::valChanged, m_wheel, &HueSatWidget::onValChanged);
    connect(m_wheel, &HueSatWidget::colorChanged, this, &WheelTabWidget::onColorChanged);
    connect(m_wheel, &HueSatWidget::colorSelected, this, &WheelTabWidget::onColorSelected);
}

void WheelTabWidget::setColor(const QColor& color)
{
    const QColor c = opaque(color);
    m_color = c;
    const int value = std::clamp(c.value(), 0, 255);
    {
        const QSignalBlocker blocker(m_bar);
        m_bar->setValue(value);
    }
    const QSignalBlocker blocker(m_wheel);
    if (c != m_wheel->color()) {
        m_wheel->setColor(c);
        m_wheel->setValue(value);
        // setValue returns early when the value is unchanged, yet the marker may have to move for
        // a new hue or saturation.
        m_wheel->update();
    }
}

} // namespace CoColorButtonPrivate
