/*
 * One shared event filter that widgets are attached to, so that scrolling a panel does not alter
 * the controls it passes over. The attach methods differ in what else they set on the widget; the
 * decision about an event is made in eventFilter.
 */
#include "common/pickers/WheelEventEater.h"

#include "common/widgets/CoComboBoxDelegate.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QTabBar>

WheelEventEater::WheelEventEater(QObject* parent)
    : QObject(parent)
{
}

WheelEventEater* WheelEventEater::instance()
{
    // The QPointer turns null when the application object deletes its child, so a later call
    // creates a new filter instead of returning a dangling pointer.
    static QPointer<WheelEventEater> eater;
    if (!eater)
        eater = new WheelEventEater(QCoreApplication::instance());
    return eater;
}

void WheelEventEater::attach(QWidget* widget)
{
    widget->installEventFilter(this);
}

void WheelEventEater::attachComboBox(QComboBox* comboBox)
{
    comboBox->installEventFilter(this);
    // The check keeps a second attach from creating another delegate.
    if (!dynamic_cast<CoComboBoxDelegate*>(comboBox->itemDelegate()))
        comboBox->setItemDelegate(new CoComboBoxDelegate(comboBox));
}

void WheelEventEater::attachWidget(QWidget* widget)
{
    widget->setAttribute(Qt::WA_MacShowFocusRect, false);
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(this);
}

bool WheelEventEater::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested here because attach takes any widget: on other kinds, wheel events pass
    // through as usual.
    if (event->type() == QEvent::Wheel
        && (qobject_cast<QAbstractButton*>(watched) || qobject_cast<QComboBox*>(watched)
            || qobject_cast<QAbstractSlider*>(watched) || qobject_cast<QAbstractSpinBox*>(watched)
            || qobject_cast<QTabBar*>(watched))) {
        event->ignore();
        return true;
    }
    return false;
}
