/*
 * All recorders share one list and one installed handler: the first alive clears the list and
 * installs it, the last to go restores the previous one, so a nested recorder also sees messages
 * from before its own start.
 */
#include "MessageRecorder.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

namespace {

QMutex g_mutex;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;
int g_recorders = 0;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        g_messages << message;
        previous = g_previous;
    }
    // Runs with the mutex free, so a slow handler does not hold up other threads that log or read
    // the list.
    if (previous)
        previous(type, context, message);
}

} // namespace

MessageRecorder::MessageRecorder()
{
    QMutexLocker lock(&g_mutex);
    if (g_recorders++ == 0) {
        g_messages.clear();
        lock.unlock();
        QtMessageHandler previous = qInstallMessageHandler(record);
        lock.relock();
        g_previous = previous;
    }
}

MessageRecorder::~MessageRecorder()
{
    QMutexLocker lock(&g_mutex);
    // With two recorders alive, the first to go takes the count from 2 to 1 and recording
    // continues.
    if (--g_recorders == 0) {
        QtMessageHandler previous = g_previous;
        lock.unlock();
        qInstallMessageHandler(previous);
    }
}

QStringList MessageRecorder::messages() const
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

QStringList MessageRecorder::matching(const QString& text) const
{
    QMutexLocker lock(&g_mutex);
    QStringList out;
    for (const QString& m : qAsConst(g_messages))
        if (m.contains(text))
            out << m;
    return out;
}
