#include "common/widgets/CoTouchScroller.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollerProperties>

namespace {
QObject* gestureObject(QObject* target)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
        return area->viewport();
    return target;
}
}

CoTouchScroller::CoTouchScroller(QObject* target)
    : QObject(target)
{
    d = new CoTouchScrollerPrivate(this);
    d->target = target;
    d->itemView = qobject_cast<QAbstractItemView*>(target) != nullptr;

    QObject* object = gestureObject(target);
    if (!object)
        return;
    object->installEventFilter(this);
    QScroller::grabGesture(object, QScroller::TouchGesture);
    QScroller* scroller = QScroller::scroller(object);
    connect(scroller, &QScroller::stateChanged, d, &CoTouchScrollerPrivate::onScollerStateChanged);
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
}

bool CoTouchScroller::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (d->itemView && QScroller::hasScroller(watched)) {
            const QScroller::State state = QScroller::scroller(watched)->state();
            if (state == QScroller::Pressed || state == QScroller::Dragging) {
                event->accept();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CoTouchScrollerPrivate::onScollerStateChanged(QScroller::State state)
{
    if (lastState == QScroller::Dragging && state != QScroller::Dragging) {
        auto* widget = qobject_cast<QWidget*>(target);
        QWidget* focus = widget ? widget->focusWidget() : nullptr;
        if (focus) {
            // A release far outside any widget ends whatever press the drag left behind.
            const QPoint outside(-2147483647 - 1, -2147483647 - 1);
            QMouseEvent release(QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(focus, &release);
        }
    }
    lastState = state;
}
