/*
 * Lays two widgets side by side in an inner strip and slides that strip behind a frame showing one
 * of them at a time. Resizing the strip records both widths, the animation turns its factor into a
 * strip offset and a visible width, and sizeHint() reports that width so the surrounding layout
 * follows.
 */
#include "editor/shell/modes/EditorModeContentFrame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>

EditorModeContentFrame::EditorModeContentFrame(QWidget* parent)
    : QFrame(parent)
{
    m_inner = new QFrame(this);
    m_innerLayout = new QHBoxLayout(m_inner);
    m_innerLayout->setContentsMargins(0, 0, 0, 0);
    m_innerLayout->setSpacing(0);
    // The strip always takes the full size its contents ask for, even when this frame is narrower;
    // otherwise the widgets would be squeezed instead of cut off.
    m_innerLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_inner->installEventFilter(this);

    m_animation = new QPropertyAnimation(this, "animationFactor", this);
    m_animation->setDuration(Duration);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QPropertyAnimation::finished, this, &EditorModeContentFrame::snap);
}

void EditorModeContentFrame::setWidgets(QWidget* first, QWidget* second)
{
    m_first = first;
    m_second = second;
    if (first)
        m_innerLayout->addWidget(first);
    if (second)
        m_innerLayout->addWidget(second);
    m_firstWidth = 0;
    m_currentWidth = 0;
    const int h = qMax(first ? first->sizeHint().height() : 0, second ? second->sizeHint().height() : 0);
    m_inner->setFixedHeight(h);
    updateGeometry();
}

void EditorModeContentFrame::showSecond()
{
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->stop();
        // Stopping midway does not emit finished, so the old slide is completed by hand. This must
        // precede the change of m_direction, which snap() reads.
        snap();
    }
    m_direction = 1;
    m_animation->start();
}

void EditorModeContentFrame::showFirst()
{
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->stop();
        snap();
    }
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_direction = -1;
    m_animation->start();
}

void EditorModeContentFrame::setAnimationFactor(double f)
{
    m_factor = f;
    const int a = m_firstWidth;
    const int b = m_secondWidth;
    int x = 0;
    // With widths 40 and 200 and a factor of 0.25, sliding to the second gives width 80 and x -10;
    // sliding to the first gives width 160 and x -30.
    if (m_direction <= 0) {
        m_currentWidth = int((a - b) * f + b);
        x = int((1.0 - f) * (-a));
    } else {
        m_currentWidth = int((b - a) * f + a);
        x = int(-a * f);
    }
    m_inner->move(x, 0);
    updateGeometry();
}

void EditorModeContentFrame::snap()
{
    if (m_direction <= 0) {
        m_currentWidth = m_firstWidth;
        m_inner->move(0, 0);
    } else {
        m_currentWidth = m_secondWidth;
        m_inner->move(-m_firstWidth, 0);
    }
    updateGeometry();
}

QSize EditorModeContentFrame::sizeHint() const
{
    return QSize(m_currentWidth, m_inner->height());
}

bool EditorModeContentFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The real widths are known only once the strip has been laid out, so they are taken from its
    // resize.
    if (watched == m_inner && event->type() == QEvent::Resize && m_first && m_second) {
        m_firstWidth = m_first->width();
        m_secondWidth = m_second->width();
        m_currentWidth = m_firstWidth;
        updateGeometry();
    }
    return QFrame::eventFilter(watched, event);
}
