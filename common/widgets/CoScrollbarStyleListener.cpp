/*
 * Creates the shared object on first request as a child of the application object, and again if it
 * was deleted.
 */
#include "common/widgets/CoScrollbarStyleListener.h"

#include <QCoreApplication>
#include <QPointer>

CoScrollbarStyleListener::CoScrollbarStyleListener(QObject* parent)
    : QObject(parent)
{
}

CoScrollbarStyleListener* CoScrollbarStyleListener::instance()
{
    static QPointer<CoScrollbarStyleListener> listener;
    if (!listener)
        listener = new CoScrollbarStyleListener(QCoreApplication::instance());
    return listener;
}
