/*
 * Shows one page at a time and animates a switch by moving two pages together. setCurrentIndex
 * places the new page outside the frame, points the out and in animations at the old and new page
 * and starts their group; onAnimationFinished hides the old page, makes the new index current and
 * emits currentChanged. Until then m_nextIndex holds the target and m_currentIndex still names the
 * old page. The size hints cover all pages, so a switch does not change them.
 */
#include "common/widgets/CoStackedWidget.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {
// One dimension of a page's effective minimum size, computed as a layout would.
int effectiveMinimum(QSizePolicy::Policy policy, int hint, int minimumHint, int minimum, int maximum)
{
    if (policy == QSizePolicy::Ignored)
        return 0;
    // A policy that may shrink goes down to the minimum hint; others keep the full hint. With hint
    // 200 and minimum hint 80, Preferred gives 80 and Fixed 200. The maximum caps that, but an
    // explicit minimum replaces the result, even above the maximum.
    int value = (policy & QSizePolicy::ShrinkFlag) ? minimumHint : qMax(hint, minimumHint);
    value = qMin(value, maximum);
    if (minimum > 0)
        value = minimum;
    return qMax(0, value);
}
}

CoStackedWidget::CoStackedWidget(QWidget* parent)
    : QFrame(parent)
{
    m_outAnimation = new QPropertyAnimation(this);
    m_outAnimation->setPropertyName("pos");
    m_outAnimation->setDuration(m_duration);
    m_outAnimation->setEasingCurve(QEasingCurve::OutBack);
    m_inAnimation = new QPropertyAnimation(this);
    m_inAnimation->setPropertyName("pos");
    m_inAnimation->setDuration(m_duration);
    m_inAnimation->setEasingCurve(QEasingCurve::OutBack);
    m_group = new QParallelAnimationGroup(this);
    m_group->addAnimation(m_outAnimation);
    m_group->addAnimation(m_inAnimation);
    connect(m_group, &QParallelAnimationGroup::finished, this, &CoStackedWidget::onAnimationFinished);
}

CoStackedWidget::~CoStackedWidget()
{
    m_group->stop();
    // The pages are children, deleted with the frame.
}

QWidget* CoStackedWidget::widget(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

int CoStackedWidget::indexOf(QWidget* widget) const
{
    return m_pages.indexOf(widget);
}

bool CoStackedWidget::isAnimating() const
{
    return m_group->state() == QAbstractAnimation::Running;
}

int CoStackedWidget::addWidget(QWidget* widget)
{
    if (!widget)
        return -1;
    const int index = m_pages.size();
    widget->setParent(this);
    m_pages.append(widget);
    // The first page becomes current at once, so currentChanged is emitted before this method
    // returns. Later pages stay hidden.
    if (m_currentIndex < 0 || !currentWidget()) {
        setCurrentIndex(index);
    } else {
        if (m_currentIndex >= index)
            ++m_currentIndex;
        widget->hide();
        widget->lower();
    }
    updateGeometry();
    return index;
}

void CoStackedWidget::setDuration(int duration)
{
    m_duration = duration;
    m_outAnimation->setDuration(duration);
    m_inAnimation->setDuration(duration);
}

void CoStackedWidget::setEasingCurve(QEasingCurve::Type easing)
{
    m_outAnimation->setEasingCurve(easing);
    m_inAnimation->setEasingCurve(easing);
}

void CoStackedWidget::setDirection(CoStackedWidget::Direction direction)
{
    m_direction = direction;
}

bool CoStackedWidget::setCurrentIndex(int index)
{
    // A running slide is completed first, even if the new index turns out invalid. A group stopped
    // midway does not emit finished, so the finishing step is called directly; it updates
    // m_currentIndex, which is read right after.
    if (m_group->state() == QAbstractAnimation::Running) {
        m_group->stop();
        onAnimationFinished();
    }
    QWidget* oldPage = widget(m_currentIndex);
    QWidget* newPage = widget(index);
    if (!newPage || newPage == oldPage)
        return false;

    if (!oldPage) {
        m_currentIndex = index;
        newPage->setGeometry(0, 0, width(), height());
        newPage->raise();
        newPage->show();
        emit currentChanged(index);
        return true;
    }

    oldPage->clearFocus();
    const QRect frame = frameRect();
    const int w = frame.width();
    const int h = frame.height();
    newPage->setGeometry(0, 0, w, h);

    Direction direction = m_direction;
    if (direction == Automatic)
        direction = index > m_currentIndex ? RightToLeft : LeftToRight;
    // The offset is where the old page ends; the new page starts on the opposite side. In a frame
    // 300 wide, going from index 0 to 2 under Automatic gives RightToLeft: the old page moves from
    // 0 to -300, the new one from 300 to 0.
    QPoint offset;
    switch (direction) {
    case LeftToRight: offset = QPoint(w, 0); break;
    case RightToLeft: offset = QPoint(-w, 0); break;
    case TopToBottom: offset = QPoint(0, h); break;
    case BottomToTop: offset = QPoint(0, -h); break;
    default: break;
    }
    newPage->move(-offset);
    newPage->raise();
    newPage->show();
    updateGeometry();

    m_oldPage = oldPage;
    m_outAnimation->setTargetObject(oldPage);
    m_outAnimation->setStartValue(QPoint(0, 0));
    m_outAnimation->setEndValue(offset);
    m_inAnimation->setTargetObject(newPage);
    m_inAnimation->setStartValue(-offset);
    m_inAnimation->setEndValue(QPoint(0, 0));
    // Must be set before the start or the direct call below, because onAnimationFinished returns
    // at once while m_nextIndex is negative.
    m_nextIndex = index;

    if (direction != NoAnimation && m_duration > 0)
        m_group->start();
    else
        onAnimationFinished();
    return true;
}

void CoStackedWidget::setCurrentWidget(QWidget* widget)
{
    const int index = m_pages.indexOf(widget);
    if (index < 0) {
        qWarning("CoStackedWidget::setCurrentWidget: Widget %p not contained in stack", static_cast<void*>(widget));
        return;
    }
    setCurrentIndex(index);
}

void CoStackedWidget::onAnimationFinished()
{
    // No switch is open, so a repeated call changes nothing and emits nothing.
    if (m_nextIndex < 0)
        return;
    if (m_oldPage) {
        m_oldPage->hide();
        m_oldPage->move(0, 0);
    }
    m_oldPage = nullptr;
    m_currentIndex = m_nextIndex;
    m_nextIndex = -1;
    // With a duration of 0 the new page still stands at its start offset, so it is brought to the
    // origin here.
    if (QWidget* page = currentWidget())
        page->move(0, 0);
    emit currentChanged(m_currentIndex);
}

void CoStackedWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (QWidget* page = currentWidget())
        page->resize(event->size());
    // During a slide m_currentIndex is still the old page; the incoming page needs the new size
    // too.
    if (isAnimating()) {
        if (QWidget* page = widget(m_nextIndex))
            page->resize(event->size());
    }
}

QSize CoStackedWidget::sizeHint() const
{
    // Largest hint on each axis over all pages: 200x100 and 120x300 give 200x300. An Ignored axis
    // adds nothing.
    QSize size(0, 0);
    for (QWidget* page : m_pages) {
        const QSize hint = page->sizeHint();
        const QSizePolicy policy = page->sizePolicy();
        if (policy.horizontalPolicy() != QSizePolicy::Ignored)
            size.setWidth(qMax(size.width(), hint.width()));
        if (policy.verticalPolicy() != QSizePolicy::Ignored)
            size.setHeight(qMax(size.height(), hint.height()));
    }
    return size;
}

QSize CoStackedWidget::minimumSizeHint() const
{
    QSize size(0, 0);
    for (QWidget* page : m_pages) {
        const QSizePolicy policy = page->sizePolicy();
        const QSize hint = page->sizeHint();
        const QSize minHint = page->minimumSizeHint();
        const QSize minimum = page->minimumSize();
        const QSize maximum = page->maximumSize();
        size.setWidth(qMax(size.width(), effectiveMinimum(policy.horizontalPolicy(), hint.width(), minHint.width(),
                                                          minimum.width(), maximum.width())));
        size.setHeight(qMax(size.height(), effectiveMinimum(policy.verticalPolicy(), hint.height(), minHint.height(),
                                                            minimum.height(), maximum.height())));
    }
    return size;
}
