/*
 * Places a previous and a next button around the vertical middle of a panel, with an optional
 * widget filling the space above them. Sizes flow from the children to sizeHint, and resizeEvent
 * does the placing by hand, without a layout.
 */
#include "browser/fullscreen/FullScreenSideView.h"

#include "common/widgets/CoIconButton.h"

#include <QResizeEvent>

FullScreenSideView::FullScreenSideView(int side, QWidget* parent)
    : QFrame(parent)
    , m_side(side)
{
    setFrameShape(QFrame::NoFrame);
    m_prev = new CoIconButton(QStringLiteral("fullscreen_prev"), this);
    m_next = new CoIconButton(QStringLiteral("fullscreen_next"), this);
    // The buttons need their real sizes before the resize at the end, since sizeHint() reads their
    // widths.
    m_prev->resize(m_prev->sizeHint());
    m_next->resize(m_next->sizeHint());
    connect(m_prev, &QAbstractButton::clicked, this, &FullScreenSideView::prevClicked);
    connect(m_next, &QAbstractButton::clicked, this, &FullScreenSideView::nextClicked);
    resize(sizeHint());
}

void FullScreenSideView::setTopWidget(QWidget* widget)
{
    m_topWidget = widget;
    if (widget) {
        widget->setParent(this);
        // sizeHint() uses this widget's actual width, so it is sized before updateGeometry()
        // announces the change.
        widget->resize(widget->sizeHint());
        widget->show();
    }
    updateGeometry();
}

QSize FullScreenSideView::sizeHint() const
{
    int s = qMax(m_prev->width(), m_next->width());
    if (m_topWidget)
        s = qMax(s, m_topWidget->width());
    s += 2 * frameWidth();
    return QSize(s, s);
}

void FullScreenSideView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    // For side 0, a 100 x 200 panel and 40 x 40 buttons, previous lands at (60, 59) and next at
    // (60, 101), leaving a gap of two pixels.
    m_prev->move(m_side == 0 ? w - m_prev->width() : 0, h / 2 - m_prev->height() - 1);
    m_next->move(m_side == 0 ? w - m_next->width() : 0, h / 2 + 1);
    // Depends on the new position of m_prev, so it must come after the move; in that example the
    // height is 58.
    if (m_topWidget)
        m_topWidget->setGeometry(0, 0, width(), m_prev->y() - 1);
}
