#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>

class FilterWorker;
class QThread;
class QTimer;

// Moves a worker's progress along a time estimate while one long call that reports nothing runs:
// a timer on a thread of its own sets the progress every tick from the time elapsed. The thread
// lives from the first start to the helper's end, so a worker timing one call after another
// (a tile at a time) does not start and join a thread for each.
class FilterWorkerProgressHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMilliseconds = 50;

    explicit FilterWorkerProgressHelper(FilterWorker* worker, QObject* parent = nullptr);
    ~FilterWorkerProgressHelper() override;

    // Stops the previous timed run and starts one from `from` to `to` over `expected` ms.
    void start(int from, int to, int expected);
    // Ends the timed run, so no tick follows the value the worker sets when its call returns:
    // once it returns, ticks report nothing until the next start.
    void stop();

    // The value a timed run reports after `elapsed` ms.
    static int valueAt(int from, int to, qint64 elapsed, int expected);

public slots:
    void update();

private:
    void stopThread();

    FilterWorker* m_worker = nullptr;
    QTimer* m_timer = nullptr;
    // Guards the run's values between the caller and the timer's thread.
    QMutex m_mutex;
    bool m_active = false;
    int m_current = -1;
    int m_from = 0;
    int m_to = 0;
    int m_expected = 0;
    QElapsedTimer m_clock;
    QThread* m_thread = nullptr;
};
