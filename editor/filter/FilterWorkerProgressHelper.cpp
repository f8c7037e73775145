#include "editor/filter/FilterWorkerProgressHelper.h"

#include "editor/filter/FilterWorker.h"

#include <QThread>
#include <QTimer>

FilterWorkerProgressHelper::FilterWorkerProgressHelper(FilterWorker* worker, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_thread(new QThread)
{
}

FilterWorkerProgressHelper::~FilterWorkerProgressHelper()
{
    stopThread();
    delete m_thread;
}

void FilterWorkerProgressHelper::stopThread()
{
    if (!m_timer)
        return;
    if (m_thread->isRunning()) {
        // Posted before the thread ends, so the thread deletes its timer on the way out.
        m_timer->deleteLater();
        m_thread->quit();
        m_thread->wait();
    } else {
        delete m_timer;
    }
    m_timer = nullptr;
}

void FilterWorkerProgressHelper::stop()
{
    QMutexLocker lock(&m_mutex);
    m_active = false;
}

void FilterWorkerProgressHelper::start(int from, int to, int expected)
{
    {
        QMutexLocker lock(&m_mutex);
        m_active = true;
        m_from = from;
        m_to = to;
        m_expected = expected;
        m_current = from;
        m_clock.start();
    }
    if (m_worker)
        m_worker->setProgress(from);
    if (m_timer)
        return;
    m_timer = new QTimer;
    m_timer->setInterval(TickMilliseconds);
    m_timer->moveToThread(m_thread);
    connect(m_timer, &QTimer::timeout, this, &FilterWorkerProgressHelper::update, Qt::DirectConnection);
    connect(m_thread, &QThread::started, m_timer, QOverload<>::of(&QTimer::start));
    m_thread->start(QThread::InheritPriority);
}

int FilterWorkerProgressHelper::valueAt(int from, int to, qint64 elapsed, int expected)
{
    // An estimate of 0 ms (a first tile faster than the clock) means the run is already due.
    if (expected <= 0 || elapsed > expected)
        return to;
    return int(from + double(to - from) * double(elapsed) / double(expected));
}

void FilterWorkerProgressHelper::update()
{
    // Held while the value is reported, so stop() returns only once no report is under way.
    QMutexLocker lock(&m_mutex);
    if (!m_active)
        return;
    const int value = valueAt(m_from, m_to, m_clock.elapsed(), m_expected);
    if (value == m_current)
        return;
    m_current = value;
    if (m_worker)
        m_worker->setProgress(value);
}
