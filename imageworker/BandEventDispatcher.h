#pragma once

#include <QAbstractEventDispatcher>

#include <condition_variable>
#include <mutex>

namespace ThreadUtil {

// The event dispatcher of a pool's threads. Their loops only deliver posted events (the band
// request, quit) and end, so a dispatcher that waits on a condition variable is enough; the
// platform's would make a wake-up descriptor and poll it for every new thread of every run.
// Timers and socket notifiers are accepted and never fire.
class BandEventDispatcher : public QAbstractEventDispatcher {
public:
    explicit BandEventDispatcher(QObject* parent = nullptr);
    ~BandEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    bool hasPendingEvents() override;

    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;

    void registerTimer(int timerId, int interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;
    void flush() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_interrupted = false;
};

} // namespace ThreadUtil
