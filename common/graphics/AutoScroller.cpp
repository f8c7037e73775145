/*
 * Scrolls an area by timer while the cursor is near or beyond a viewport edge, faster the longer
 * it lasts. start() sets the timer going and each tick moves the scroll bars, until stop(), a
 * delayed stopLater() or a tick that moves nothing ends the run.
 */
#include "common/graphics/AutoScroller.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QScrollBar>

AutoScroller::AutoScroller(QAbstractScrollArea* area)
    : QObject(area)
    , m_area(area)
{
    m_scrollTimer.setInterval(50);
    connect(&m_scrollTimer, &QTimer::timeout, this, &AutoScroller::onScrollTimeout);
    m_delayTimer.setInterval(500);
    m_delayTimer.setSingleShot(true);
    connect(&m_delayTimer, &QTimer::timeout, this, &AutoScroller::stop);
}

bool AutoScroller::isInScrollMargin(const QPoint& pos) const
{
    const QRect r = m_area->viewport()->rect();
    return pos.y() - r.top() < Margin || r.bottom() - pos.y() < Margin || pos.x() - r.left() < Margin
        || r.right() - pos.x() < Margin;
}

void AutoScroller::start()
{
    if (!m_scrollTimer.isActive()) {
        m_scrollTimer.start();
        m_step = 0;
    }
    // Cancels a stop still pending from stopLater(), so a running scroll keeps the speed it has
    // reached.
    m_delayTimer.stop();
}

void AutoScroller::stop()
{
    m_scrollTimer.stop();
    m_delayTimer.stop();
    m_step = 0;
}

void AutoScroller::stopLater()
{
    m_delayTimer.start();
}

void AutoScroller::onScrollTimeout()
{
    QScrollBar* h = m_area->horizontalScrollBar();
    QScrollBar* v = m_area->verticalScrollBar();
    // Successive ticks move 1, 2, 3 units and so on, capped by the larger page step of the two
    // bars.
    m_step = qMin(m_step + 1, qMax(h->pageStep(), v->pageStep()));
    const QPoint pos = m_area->viewport()->mapFromGlobal(QCursor::pos());
    const QRect r = m_area->viewport()->rect();
    const int oldH = h->value();
    const int oldV = v->value();
    if (pos.y() - r.top() < Margin)
        v->setValue(v->value() - m_step);
    else if (r.bottom() - pos.y() < Margin)
        v->setValue(v->value() + m_step);
    if (pos.x() - r.left() < Margin)
        h->setValue(h->value() - m_step);
    else if (r.right() - pos.x() < Margin)
        h->setValue(h->value() + m_step);
    // Scroll bars clamp to their range, so unchanged values mean the end is reached or the cursor
    // has left the margins.
    if (h->value() == oldH && v->value() == oldV)
        stop();
}
