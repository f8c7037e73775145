/*
 * Reports a press of any mouse button and accepts it, so the parent does not receive it.
 */
#include "common/widgets/CoClickableLabel.h"

#include <QMouseEvent>

CoClickableLabel::CoClickableLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
}

void CoClickableLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit clicked();
}
