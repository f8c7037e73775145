#include "common/widgets/CoColorSpaceFix.h"

#include <QCoreApplication>
#include <QPointer>

CoColorSpaceFix::CoColorSpaceFix(QObject* parent)
    : QObject(parent)
{
}

CoColorSpaceFix* CoColorSpaceFix::instance()
{
    // A guarded pointer: a second application object in one process gets a fresh hook.
    static QPointer<CoColorSpaceFix> hook;
    if (!hook)
        hook = new CoColorSpaceFix(QCoreApplication::instance());
    return hook;
}

void CoColorSpaceFix::attach(QWidget* window)
{
    Q_UNUSED(window);
}

bool CoColorSpaceFix::eventFilter(QObject* watched, QEvent* event)
{
    return QObject::eventFilter(watched, event);
}
