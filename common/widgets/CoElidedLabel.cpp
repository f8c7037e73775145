/*
 * Compares the text's width with the label's at each paint and draws a shortened copy when it is
 * too wide. That paint also stores the full text, which event() later offers as a tool tip, so the
 * tip reflects the last paint.
 */
#include "common/widgets/CoElidedLabel.h"

#include "common/widgets/IconTools.h"

#include <QHelpEvent>
#include <QPainter>

CoElidedLabel::CoElidedLabel(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CoElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    updateGeometry();
}

QSize CoElidedLabel::minimumSizeHint() const
{
    if (m_elideMode == Qt::ElideNone)
        return QLabel::minimumSizeHint();
    // A minimum width of 0 lets a layout make the label narrower than its text; otherwise there
    // would be little to elide.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void CoElidedLabel::paintEvent(QPaintEvent* event)
{
    const QFontMetrics fm(font());
    const QRect rect = contentsRect();
    if (fm.horizontalAdvance(text()) > rect.width()) {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(rect, int(alignment()), fm.elidedText(text(), m_elideMode, rect.width()));
        m_fullText = text();
        return;
    }
    m_fullText.clear();
    QLabel::paintEvent(event);
}

bool CoElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        QString tip = toolTip();
        // A tool tip set by the caller wins over the full text.
        if (tip.isEmpty() && m_elidedToolTip)
            tip = m_fullText;
        if (tip.isEmpty()) {
            event->ignore();
            return true;
        }
        showWidgetToolTip(this, QPoint(0, -36), tip);
        return true;
    }
    return QLabel::event(event);
}
