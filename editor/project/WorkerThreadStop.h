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

// Ends the owner's previous worker thread, if any, and gives it a new one with a fresh worker
// that is deleted with the thread. The caller connects the worker and starts the thread.
template <typename Worker>
Worker* replaceWorkerThread(QThread*& thread, QObject*& worker)
{
    stopThread(thread, worker);
    thread = new QThread;
    auto* fresh = new Worker;
    fresh->moveToThread(thread);
    worker = fresh;
    QObject::connect(thread, &QThread::finished, fresh, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return fresh;
}
