#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

// Ends an idle-or-busy worker thread and deletes it. The quit is queued behind the requests
// already posted to the worker, so a request made just before is carried out, not dropped.
inline void stopThread(QThread* thread, QObject* worker)
{
    if (!thread)
        return;
    if (worker)
        QMetaObject::invokeMethod(worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
    else
        thread->quit();
    thread->wait();
    delete thread;
}
