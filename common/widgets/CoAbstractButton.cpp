/*
 * Paints the frame around a face that the subclass supplies through drawContent(), and handles
 * tool tips itself. The colour setters just store and repaint, so style sheet rules can drive them
 * through the properties.
 */
#include "common/widgets/CoAbstractButton.h"

#include "common/widgets/IconTools.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOption>

CoAbstractButton::CoAbstractButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(24, 24);
    // Makes Qt repaint when the mouse enters or leaves, which the hover ring depends on.
    setAttribute(Qt::WA_Hover);
}

void CoAbstractButton::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

void CoAbstractButton::setDisabledBorderColor(const QColor& color)
{
    m_disabledBorderColor = color;
    update();
}

void CoAbstractButton::setHoverColor(const QColor& color)
{
    m_hoverColor = color;
    update();
}

void CoAbstractButton::setCompact()
{
    // Replaces the default hint width of 66; the height stays 24.
    m_hintWidth = 32;
    updateGeometry();
}

QSize CoAbstractButton::sizeHint() const
{
    return QSize(m_hintWidth, 24);
}

void CoAbstractButton::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    const QRectF r = QRectF(contentsRect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled()) {
        drawContent(&painter, r);
        // A dynamic property, read at each paint. Setting it does not repaint the button, so the
        // caller has to call update().
        const bool selected = property("_selected").toBool();
        painter.setPen(QPen(m_borderColor, selected ? 5 : 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        if (option.state & QStyle::State_MouseOver) {
            painter.setPen(QPen(m_hoverColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawRect(r);
        }
    } else {
        // The face is left out when disabled; just a faint frame remains.
        painter.setOpacity(0.3);
        painter.setPen(QPen(m_disabledBorderColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
}

bool CoAbstractButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString tip = toolTip();
        if (tip.isEmpty()) {
            // An ignored tool tip event travels on to the parent widget, which may have a tip of
            // its own.
            event->ignore();
            return true;
        }
        showWidgetToolTip(this, QPoint(0, -36), tip);
        return true;
    }
    return QAbstractButton::event(event);
}
