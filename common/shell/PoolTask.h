#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <atomic>
#include <functional>
#include <memory>

// One result made on a pool thread for an object that lives on another thread (the window's).
// The work gets a cancel flag of its own, set when the task is stopped, started anew or dropped
// with its owner; the result reaches done on the owner's thread unless the task was stopped
// first. The work holds only what it captures: an owner gone meanwhile loses nothing.
template <typename T>
class PoolTask {
public:
    PoolTask() = default;
    PoolTask(const PoolTask&) = delete;
    PoolTask& operator=(const PoolTask&) = delete;
    ~PoolTask() { stop(); }

    bool running() const { return m_watcher != nullptr; }

    // Runs work(cancel) on the pool, a running task stopped first.
    template <typename Work>
    void start(QObject* owner, Work work, std::function<void(const T&)> done)
    {
        stop();
        m_cancel = std::make_shared<std::atomic<bool>>(false);
        const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
        m_done = std::move(done);
        m_watcher = new QFutureWatcher<T>(owner);
        QObject::connect(m_watcher, &QFutureWatcherBase::finished, owner, [this] { take(); });
        m_watcher->setFuture(QtConcurrent::run([work, cancel] { return work(cancel.get()); }));
    }

    // Drops a running task: its work is told to stop, its result goes nowhere.
    void stop()
    {
        if (m_cancel)
            m_cancel->store(true);
        m_cancel.reset();
        m_done = nullptr;
        if (!m_watcher)
            return;
        m_watcher->disconnect();
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }

    // Waits for a running task and delivers its result now.
    void finish()
    {
        if (!m_watcher)
            return;
        m_watcher->waitForFinished();
        take();
    }

private:
    void take()
    {
        QFutureWatcher<T>* watcher = m_watcher;
        if (!watcher)
            return;
        const T result = watcher->future().resultCount() > 0 ? watcher->result() : T();
        watcher->disconnect();
        watcher->deleteLater();
        m_watcher = nullptr;
        m_cancel.reset();
        const std::function<void(const T&)> done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done(result);
    }

    QFutureWatcher<T>* m_watcher = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::function<void(const T&)> m_done;
};
