#include "imageworker/BandEventDispatcher.h"

#include <QCoreApplication>

namespace ThreadUtil {

BandEventDispatcher::BandEventDispatcher(QObject* parent)
    : QAbstractEventDispatcher(parent)
{
}

BandEventDispatcher::~BandEventDispatcher() = default;

bool BandEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A post from here on wakes the wait below, so none is missed between sending and waiting.
        m_woken = false;
    }
    emit awake();
    QCoreApplication::sendPostedEvents();
    if (!(flags & QEventLoop::WaitForMoreEvents))
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_woken && !m_interrupted) {
        lock.unlock();
        emit aboutToBlock();
        lock.lock();
        m_wake.wait(lock, [this] { return m_woken || m_interrupted; });
    }
    // Cleared only once it has ended a wait: a quit between the loop's check and this call
    // would otherwise be lost and the loop sleep for good.
    m_interrupted = false;
    return false;
}

bool BandEventDispatcher::hasPendingEvents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_woken;
}

void BandEventDispatcher::registerSocketNotifier(QSocketNotifier*) {}

void BandEventDispatcher::unregisterSocketNotifier(QSocketNotifier*) {}

void BandEventDispatcher::registerTimer(int, int, Qt::TimerType, QObject*) {}

bool BandEventDispatcher::unregisterTimer(int)
{
    return false;
}

bool BandEventDispatcher::unregisterTimers(QObject*)
{
    return false;
}

QList<QAbstractEventDispatcher::TimerInfo> BandEventDispatcher::registeredTimers(QObject*) const
{
    return {};
}

int BandEventDispatcher::remainingTime(int)
{
    return -1;
}

void BandEventDispatcher::wakeUp()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_one();
}

void BandEventDispatcher::interrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = true;
    }
    m_wake.notify_one();
}

void BandEventDispatcher::flush() {}

} // namespace ThreadUtil
