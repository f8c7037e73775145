#include "imageworker/BandThread.h"

#include "imageworker/BandEventDispatcher.h"

#include <QCoreApplication>

#include <vector>

namespace ThreadUtil {

namespace {

// Kernels keep their work in heap blocks; a small stack keeps many parked threads cheap.
constexpr uint kBandThreadStack = 2u << 20;

// More than every pool of a few concurrent runs needs; beyond it a given-back thread ends.
constexpr std::size_t kMostParked = 64;

struct Cache {
    std::mutex mutex;
    std::vector<BandThread*> parked;
    // Set as static objects are destroyed: from then on a given-back thread ends at once.
    bool closed = false;
    // A cleanup is registered with the application object alive now.
    bool appRoutine = false;
};

// Kept to process exit: a run may still take a thread while statics are destroyed.
Cache& cache()
{
    static Cache* const c = new Cache;
    return *c;
}

void endWithApplication()
{
    {
        std::lock_guard<std::mutex> lock(cache().mutex);
        cache().appRoutine = false;
    }
    BandThread::endParked();
}

// Constructed with the first thread, so it is destroyed before the Qt state that thread used.
struct EndAtExit {
    ~EndAtExit()
    {
        {
            std::lock_guard<std::mutex> lock(cache().mutex);
            cache().closed = true;
        }
        BandThread::endParked();
    }
};

} // namespace

BandThread::BandThread()
{
    setStackSize(kBandThreadStack);
    // Qt makes a thread's dispatcher as it starts; the platform's would open a wake-up
    // descriptor that this thread never waits on.
    setEventDispatcher(new BandEventDispatcher);
}

BandThread::~BandThread() = default;

BandThread* BandThread::take()
{
    Cache& c = cache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!c.parked.empty()) {
            BandThread* thread = c.parked.back();
            c.parked.pop_back();
            std::lock_guard<std::mutex> threadLock(thread->m_mutex);
            thread->m_fresh = true;
            return thread;
        }
        if (!c.appRoutine && QCoreApplication::instance()) {
            c.appRoutine = true;
            qAddPostRoutine(endWithApplication);
        }
    }
    static EndAtExit endAtExit;
    auto* thread = new BandThread;
    thread->start(QThread::InheritPriority);
    if (!thread->isRunning()) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void BandThread::giveBack(BandThread* thread)
{
    if (!thread)
        return;
    Cache& c = cache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!c.closed && c.parked.size() < kMostParked) {
            c.parked.push_back(thread);
            return;
        }
    }
    thread->stop();
}

void BandThread::endParked()
{
    std::vector<BandThread*> ending;
    {
        std::lock_guard<std::mutex> lock(cache().mutex);
        ending.swap(cache().parked);
    }
    // All told first, so they wind down together rather than one by one.
    for (BandThread* thread : ending) {
        std::lock_guard<std::mutex> lock(thread->m_mutex);
        thread->m_stop = true;
        thread->m_wake.notify_one();
    }
    for (BandThread* thread : ending)
        thread->stop();
}

void BandThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    wait();
    delete this;
}

void BandThread::post(Job job, void* a, void* b)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = job;
        m_a = a;
        m_b = b;
    }
    m_wake.notify_one();
}

void BandThread::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_job || m_stop; });
        // A job posted before the stop still runs: its taker waits for it.
        if (!m_job)
            return;
        const Job job = m_job;
        void* const a = m_a;
        void* const b = m_b;
        const bool fresh = m_fresh;
        m_job = nullptr;
        m_fresh = false;
        lock.unlock();
        if (fresh) {
            // Kernels that draw from qrand without seeding scatter as they would on a thread of
            // their own: a new thread's sequence starts from seed 1.
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            qsrand(1);
            QT_WARNING_POP
        }
        job(a, b);
        // What the job left for objects of this thread is delivered as a thread's end would.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lock.lock();
    }
}

} // namespace ThreadUtil
