#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A left-button mouse event of the given type at p, sent straight to w: presses and double
// clicks hold the button, moves and releases carry none.
inline void sendMouse(QWidget* w, QEvent::Type type, const QPoint& p)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        ? Qt::MouseButtons(Qt::LeftButton)
        : Qt::MouseButtons(Qt::NoButton);
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
