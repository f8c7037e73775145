#pragma once

#include <QObject>
#include <QThread>

// A worker object living on a thread of its own, for generators that queue one request at a time.
namespace WorkerThread {

// Moves the worker onto a new thread that deletes itself once it has finished.
inline QThread* adopt(QObject* worker)
{
    auto* thread = new QThread;
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return thread;
}

// Ends the thread after the computation in progress, whose result then goes with the worker.
inline void stop(QThread* thread, QObject* worker)
{
    if (thread->isRunning()) {
        thread->quit();
        thread->wait();
        delete worker;
        // The thread deletes itself through its finished() connection.
    } else {
        delete worker;
        delete thread;
    }
}

} // namespace WorkerThread
