/*
 * Scrolls its content along one axis and pins the other at zero. The orientation given at
 * construction decides which bar is switched off, which side of the size hint grows and which part
 * of a scroll step is passed on.
 */
#include "common/widgets/CoScrollArea.h"

#include "common/widgets/CoScrollbarStyleListener.h"
#include "common/widgets/CoTouchScroller.h"

#include <QScrollBar>
#include <QSignalBlocker>

CoScrollArea::CoScrollArea(Qt::Orientation orientation, QWidget* parent)
    : QScrollArea(parent)
    , m_orientation(orientation)
{
    setFrameStyle(0);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(true);
    setWidgetResizable(true);
    if (orientation == Qt::Vertical)
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new CoTouchScroller(this);
}

void CoScrollArea::setWidget(QWidget* widget)
{
    // The base call is what switches the filling on, so it has to come first.
    QScrollArea::setWidget(widget);
    // A palette set here would not last: polishing by the theme sheets gives the widget another.
    if (widget)
        widget->setAutoFillBackground(false);
}

QSize CoScrollArea::sizeHint() const
{
    QSize hint = QScrollArea::sizeHint();
    if (CoScrollbarStyleListener::instance()->isOverlayStyle())
        return hint;
    // Leaves room for a bar that may appear beside the content: a vertical area with a base hint
    // of 200 x 150 asks for 210 x 150.
    if (m_orientation == Qt::Vertical) {
        if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
            hint.rwidth() += 10;
    } else if (horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        hint.rheight() += 10;
    }
    return hint;
}

void CoScrollArea::scrollContentsBy(int dx, int dy)
{
    if (m_orientation == Qt::Vertical) {
        {
            // QScrollArea places its widget from the bar values, so the cross bar is reset before
            // the base call. Blocking its signals keeps the reset from starting a nested scroll.
            const QSignalBlocker blocker(horizontalScrollBar());
            horizontalScrollBar()->setValue(0);
        }
        QScrollArea::scrollContentsBy(0, dy);
    } else {
        {
            const QSignalBlocker blocker(verticalScrollBar());
            verticalScrollBar()->setValue(0);
        }
        QScrollArea::scrollContentsBy(dx, 0);
    }
}
