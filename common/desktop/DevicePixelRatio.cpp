/*
 * Takes the ratio from the native window under the widget, else from the application, or 1 when
 * there is no application object either.
 */
#include "common/desktop/DevicePixelRatio.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

double devicePixelRatio(QWidget* widget)
{
    double ratio = 0.0;
    if (widget) {
        QWidget* top = widget->window();
        if (top && top->windowHandle())
            ratio = top->windowHandle()->devicePixelRatio();
        else
            ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    } else {
        ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    }
    return ratio < 1.0 ? 1.0 : ratio;
}
