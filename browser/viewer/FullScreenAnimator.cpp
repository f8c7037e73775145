/*
 * Slides panels between their target rectangles and a place beside them by one shared position,
 * which a 500 ms animation moves. setVisible and toggleVisible record the wanted state and call
 * run, which animates or jumps; either way setPosition lays out the panels again.
 * visibilityChanged is sent at the start of a change and at its end, unless another change
 * interrupts it.
 */
#include "browser/viewer/FullScreenAnimator.h"

#include <QPropertyAnimation>
#include <QWidget>

FullScreenAnimator::FullScreenAnimator(QObject* parent) : QObject(parent)
{
    m_animation = new QPropertyAnimation(this, "position", this);
    m_animation->setDuration(500);
    connect(m_animation, &QPropertyAnimation::finished, this, &FullScreenAnimator::onFinished);
}

void FullScreenAnimator::addWidget(QWidget* widget, int dx, int dy)
{
    Entry e;
    e.widget = widget;
    e.dx = dx;
    e.dy = dy;
    m_entries.append(e);
}

void FullScreenAnimator::setTargetGeometry(QWidget* widget, const QRect& rect)
{
    for (Entry& e : m_entries) {
        if (e.widget == widget) {
            e.target = rect;
            // The panel is placed at once for the current position, so a hidden one stays off its
            // new target.
            layoutWidget(e);
            return;
        }
    }
}

QRect FullScreenAnimator::targetGeometry(QWidget* widget) const
{
    for (const Entry& e : m_entries) {
        if (e.widget == widget)
            return e.target;
    }
    return QRect();
}

void FullScreenAnimator::setEasingCurves(const QEasingCurve& show, const QEasingCurve& hide)
{
    m_showEasing = show;
    m_hideEasing = hide;
}

void FullScreenAnimator::setPosition(double position)
{
    m_position = position;
    for (const Entry& e : m_entries)
        layoutWidget(e);
}

void FullScreenAnimator::setVisible(bool visible, bool animate)
{
    // Asking again for the current goal neither restarts a running slide nor sends signals.
    if (visible == m_visible)
        return;
    m_visible = visible;
    run(animate);
}

void FullScreenAnimator::toggleVisible()
{
    m_visible = !m_visible;
    run(true);
}

void FullScreenAnimator::onFinished()
{
    emit visibilityChanged(m_visible, false);
}

void FullScreenAnimator::run(bool animate)
{
    // -1 means that no run was interrupted. Otherwise the new run starts where the panels are: a
    // hide stopped at 0.4 turns into a show from 0.4 to 0, without a jump.
    double x = -1.0;
    if (m_animation->state() == QAbstractAnimation::Running) {
        // Stopping does not emit finished(), so the interrupted run ends without its end signal.
        m_animation->stop();
        x = m_position;
    }
    if (animate) {
        if (m_visible) {
            m_animation->setStartValue(x < 0 ? 1.0 : x);
            m_animation->setEndValue(0.0);
            m_animation->setEasingCurve(m_showEasing);
        } else {
            m_animation->setStartValue(x <= 0 ? 0.0 : x);
            m_animation->setEndValue(1.0);
            m_animation->setEasingCurve(m_hideEasing);
        }
        m_animation->start();
        emit visibilityChanged(m_visible, true);
        return;
    }
    // Without animation the same start and end signals surround the move, so listeners need no
    // special case.
    emit visibilityChanged(m_visible, true);
    setPosition(m_visible ? 0.0 : 1.0);
    emit visibilityChanged(m_visible, false);
}

void FullScreenAnimator::layoutWidget(const Entry& entry)
{
    if (!entry.widget)
        return;
    // The extra 2 pixels carry the panel clear of its target. With height 40 and dy 1, it is 42
    // pixels lower at position 1 and 21 lower at 0.5.
    const int ox = int((entry.target.width() + 2) * m_position * entry.dx);
    const int oy = int((entry.target.height() + 2) * m_position * entry.dy);
    const QRect rect = entry.target.translated(ox, oy);
    entry.widget->setGeometry(rect);
    emit targetGeometryChanged(entry.widget, rect);
}
