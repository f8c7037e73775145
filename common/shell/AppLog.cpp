#include "common/shell/AppLog.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {
QString g_logText;
QMutex g_logMutex;
// Written on the GUI thread only, read anywhere; atomic so those reads are well defined.
std::atomic<bool> g_testingMode{false};
}

void appendLog(const QString& source, const QString& message)
{
    QMutexLocker locker(&g_logMutex);
    const QString when = QDateTime::currentDateTime().toString(Qt::ISODate);
    // One multi-argument substitution: a "%1" inside the source or message stays as it is.
    g_logText.append(QStringLiteral("%1 %2 %3\n").arg(when, source, message));
}

QString logText()
{
    QMutexLocker locker(&g_logMutex);
    return g_logText;
}

bool isTestingMode()
{
    return g_testingMode.load(std::memory_order_relaxed);
}

void setTestingMode(bool on)
{
    g_testingMode.store(on, std::memory_order_relaxed);
}
