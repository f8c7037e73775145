/*
 * Turns mouse, touch and Space input into pressed() and released() for a compare view. Events
 * arrive through the event filter or, when there is no button, through handleMouseEvent; both
 * offer a mouse event to handleTouch first, so a tap is not also reported as an ordinary press. A
 * tap runs on the hold timer and ends in onTimeout, whether the time runs out, a second tap
 * arrives or the ring gets a Leave event. The ring only draws the elapsed time and decides
 * nothing.
 */
#include "common/widgets/CompareButtonHelper.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
// Shared by the hold timer and the pie in paintEvent, so the ring is full just when the compare
// ends.
constexpr int HoldMs = 800;
constexpr int RingSize = 24;

bool isTouchSynthesized(const QMouseEvent* event)
{
    return event->source() == Qt::MouseEventSynthesizedBySystem || event->source() == Qt::MouseEventSynthesizedByQt;
}

bool isMouseEventType(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
}
} // namespace

CompareButtonHelper_ProgressWidget::CompareButtonHelper_ProgressWidget(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(RingSize, RingSize);
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &CompareButtonHelper_ProgressWidget::onTimeout);
    hide();
}

void CompareButtonHelper_ProgressWidget::start()
{
    m_startTime = QDateTime::currentMSecsSinceEpoch();
    m_timer->start();
}

void CompareButtonHelper_ProgressWidget::stop()
{
    m_timer->stop();
}

void CompareButtonHelper_ProgressWidget::onTimeout()
{
    update();
}

void CompareButtonHelper_ProgressWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QRect r = contentsRect();
    painter.drawEllipse(r);
    // The angle comes from the clock, not from counted ticks, so late repaints do not slow the
    // ring: 200 ms gives 200 * 360 / 800 = 90 degrees. The bounds hold it at 0 if the clock is set
    // back and at 360 if a repaint comes late.
    const qint64 elapsed = qMax<qint64>(0, QDateTime::currentMSecsSinceEpoch() - m_startTime);
    const int degrees = int(qMin<qint64>(elapsed * 360 / HoldMs, 360));
    painter.setBrush(QColor(0, 204, 255));
    // Clockwise from 12 o'clock: Qt's angles run counter-clockwise in 1/16 degree.
    painter.drawPie(r.adjusted(2, 2, -2, -2), 90 * 16, -degrees * 16);
}

CompareButtonHelper::CompareButtonHelper(QWidget* button)
    : QObject(button)
    , m_button(button)
{
    m_holdTimer = new QTimer(this);
    m_holdTimer->setInterval(HoldMs);
    m_holdTimer->setSingleShot(true);
    connect(m_holdTimer, &QTimer::timeout, this, &CompareButtonHelper::onTimeout);
    if (m_button) {
        m_progressRing = new CompareButtonHelper_ProgressWidget(m_button);
        m_button->installEventFilter(this);
        m_progressRing->installEventFilter(this);
    }
}

void CompareButtonHelper::addWidget(QWidget* widget)
{
    if (!widget)
        return;
    // Key events go to the focus widget, so one that refuses focus would not deliver Space to the
    // filter.
    if (widget->focusPolicy() == Qt::NoFocus)
        widget->setFocusPolicy(Qt::ClickFocus);
    connect(widget, &QObject::destroyed, this, &CompareButtonHelper::onWidgetDestroyed);
    widget->installEventFilter(this);
    m_keyWidgets.append(widget);
}

// After this call a Space press counts only if its modifiers equal the given ones exactly; passing
// 0 therefore rejects Ctrl+Space, which is accepted until then.
void CompareButtonHelper::setKeyModifiers(int modifiers)
{
    m_checkModifiers = true;
    m_modifiers = Qt::KeyboardModifiers(modifiers);
}

bool CompareButtonHelper::isHolding() const
{
    return m_holdTimer->isActive();
}

bool CompareButtonHelper::buttonEnabled() const
{
    return !m_button || m_button->isEnabled();
}

bool CompareButtonHelper::handleTouch(QMouseEvent* event)
{
    if (!isTouchSynthesized(event))
        return false;
    if (m_touchHoldEnabled && event->type() == QEvent::MouseButtonPress && buttonEnabled()) {
        if (!m_holdTimer->isActive()) {
            m_holdTimer->start();
            if (m_button) {
                m_progressRing->move((m_button->width() - RingSize) / 2, (m_button->height() - RingSize) / 2);
                m_progressRing->show();
                m_progressRing->raise();
                m_progressRing->start();
            }
            emit pressed();
        } else {
            // A second tap ends the running compare early; stopping the timer first keeps
            // released() from being emitted again when the time would have run out.
            m_holdTimer->stop();
            onTimeout();
        }
    }
    // Touch moves and releases are swallowed too, so lifting the finger does not end the timed
    // compare.
    event->accept();
    return true;
}

bool CompareButtonHelper::handleMouseEvent(QMouseEvent* event)
{
    if (!event)
        return false;
    if (handleTouch(event))
        return true;
    if (!buttonEnabled())
        return false;
    if (event->type() == QEvent::MouseButtonPress)
        emit pressed();
    else if (event->type() == QEvent::MouseButtonRelease)
        emit released();
    return false;
}

void CompareButtonHelper::onTimeout()
{
    if (m_button) {
        m_progressRing->hide();
        m_progressRing->stop();
        m_progressRing->update();
    }
    emit released();
}

void CompareButtonHelper::onWidgetDestroyed(QObject* object)
{
    // The widget part of the object is already destroyed; its address is only compared, and
    // dropping it keeps a later object at that address from matching.
    m_keyWidgets.removeAll(static_cast<QWidget*>(object));
}

bool CompareButtonHelper::eventFilter(QObject* watched, QEvent* event)
{
    if (m_button && watched == m_button && isMouseEventType(event->type())) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (handleTouch(mouse))
            return true;
        if (buttonEnabled()) {
            if (event->type() == QEvent::MouseButtonPress)
                emit pressed();
            else if (event->type() == QEvent::MouseButtonRelease)
                emit released();
        }
        return false;
    }
    if (m_progressRing && watched == m_progressRing && event->type() == QEvent::Leave && m_holdTimer->isActive()) {
        m_holdTimer->stop();
        onTimeout();
        return false;
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        m_keyWidgets.contains(static_cast<QWidget*>(watched))) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space)
            return false;
        // X11 repeats a held key as release/press pairs; passing them on would flicker the
        // canvas between the original and the preview.
        if (key->isAutoRepeat())
            return false;
        // Null without a button or with one that is not a QAbstractButton; then just the sunken
        // look is skipped and the signals still go out.
        auto* button = qobject_cast<QAbstractButton*>(m_button);
        if (event->type() == QEvent::KeyPress) {
            // Checked on the press alone, so letting go of the modifier before Space still ends
            // the compare.
            if (m_checkModifiers && key->modifiers() != m_modifiers)
                return false;
            if (!buttonEnabled())
                return false;
            if (button)
                button->setDown(true);
            emit pressed();
        } else {
            if (!buttonEnabled())
                return false;
            if (button)
                button->setDown(false);
            emit released();
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}
