#pragma once

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace ThreadUtil {

// A band thread kept for the process: pools take one for a run and give it back after, so a
// run costs a wake-up instead of a thread start and join. A taken thread belongs to the taker
// alone until given back; a run inside a run takes other threads. Parked threads end when the
// application object is destroyed, and at the latest when the process exits.
class BandThread : public QThread {
public:
    using Job = void (*)(void* a, void* b);

    // A parked thread, or a new one started for the caller when none is parked.
    static BandThread* take();
    // Parks a thread the caller took. Its job may still be returning: the next taker's job
    // simply follows it.
    static void giveBack(BandThread* thread);
    // Ends and joins every parked thread; threads in use end when given back after this.
    static void endParked();

    // Runs job(a, b) on this thread and returns at once. The job's last act must be its report
    // of completion: the taker may give the thread back and free a and b right after it.
    void post(Job job, void* a, void* b);

protected:
    void run() override;

private:
    BandThread();
    ~BandThread() override;
    void stop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Job m_job = nullptr;
    void* m_a = nullptr;
    void* m_b = nullptr;
    bool m_stop = false;
    // Taken again: Qt's per-thread generator restarts before the next job, as on a new thread.
    bool m_fresh = false;
};

} // namespace ThreadUtil
