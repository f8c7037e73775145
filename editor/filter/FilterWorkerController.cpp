/*
 * Runs a filter request from start to end: processImage records the processor, lets the worker
 * compute, and finish posts the outcome back with a queued call. During process the worker calls
 * runRequest, which hands bands to the threads and sleeps until they have reported through
 * onThreadWorkerFinished. m_mutex guards the state of the bands and m_processorMutex the processor
 * pointers. A progress report takes m_mutex first and m_processorMutex second, so no path may take
 * them in the opposite order. The cancel and GPU flags are atomics, set afresh for each run.
 */
#include "editor/filter/FilterWorkerController.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/BandThread.h"

#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <cmath>

FilterWorkerController::ThreadInfo::~ThreadInfo()
{
    // Back to the parked threads of the process; the next controller or kernel run takes it.
    ThreadUtil::BandThread::giveBack(static_cast<ThreadUtil::BandThread*>(thread));
    delete threadController;
}

namespace {
// 0 means that no default was set, and the ideal thread count applies.
std::atomic<int> g_defaultThreads{0};

// Runs on a band thread: the band, then its report, after which the request may be gone.
void runBand(void* threadController, void* request)
{
    static_cast<FilterThreadWorkerController*>(threadController)->runWorker(static_cast<FilterThreadWorkerReq*>(request));
}
} // namespace

int FilterWorkerController::defaultThreadCount()
{
    const int set = g_defaultThreads.load();
    // Keeps the count between 1 and 16: 24 processors give 16 threads.
    return qMax(1, qMin(set > 0 ? set : QThread::idealThreadCount(), 16));
}

void FilterWorkerController::setDefaultThreadCount(int threads)
{
    g_defaultThreads.store(qMax(0, threads));
}

FilterWorkerController::FilterWorkerController(int threads, QObject* parent)
    : QObject(parent)
{
    // Queued calls can carry these types only once they are registered, so this comes before any
    // request can arrive.
    ActionProperty::registerMetaType();
    qRegisterMetaType<FilterThreadWorkerReq*>("FilterThreadWorkerReq*");
    qRegisterMetaType<FilterWorker*>("FilterWorker*");
    qRegisterMetaType<FilterProcessor*>("FilterProcessor*");

    const int count = threads > 0 ? qMin(threads, 16) : defaultThreadCount();
    for (int i = 0; i < count; ++i) {
        auto* info = new ThreadInfo;
        // Held for the controller's life; a dispatch hands its bands over without an event loop.
        info->thread = ThreadUtil::BandThread::take();
        info->threadController = new FilterThreadWorkerController(i, this);
        // Without a thread the band controller stays where it was made, and runRequest runs its
        // band on the calling thread.
        if (info->thread)
            info->threadController->moveToThread(info->thread);
        m_threads.append(info);
    }
    // The count is at least 1, so there is a first entry; its flags stand for all the threads.
    m_gpuKernels = m_threads.first()->threadController->worker()->gpuFlags();
}

FilterWorkerController::~FilterWorkerController()
{
    m_bandsDone.wakeAll();
    qDeleteAll(m_threads);
    m_threads.clear();
}

void FilterWorkerController::registerProcessor(FilterProcessor* processor)
{
    QMutexLocker lock(&m_processorMutex);
    m_liveProcessors.insert(processor);
}

// Once removed from the live set, a request of this processor that is still queued returns at the
// top of processImage.
void FilterWorkerController::forgetProcessor(FilterProcessor* processor)
{
    QMutexLocker lock(&m_processorMutex);
    m_liveProcessors.remove(processor);
    if (m_processor == processor)
        m_processor = nullptr;
    // The owner frees its workers once the processor is gone: the run using one must end first.
    if (m_running == processor && QThread::currentThread() != thread()) {
        // A run that doesn't allow cancelling is waited for in full.
        if (m_cancelable.load())
            m_canceled.store(true);
        // The wait releases m_processorMutex, which RunEnd needs to clear m_running. The
        // controller thread itself never gets here, since it would be waiting for its own run to
        // end.
        while (m_running == processor)
            m_runDone.wait(&m_processorMutex);
    }
}

// Callers hold m_mutex. Threads without a band are marked finished beforehand, so they never hold
// up the wait.
bool FilterWorkerController::allFinished() const
{
    for (const ThreadInfo* info : m_threads) {
        if (!info->finished)
            return false;
    }
    return true;
}

void FilterWorkerController::runRequest(FilterThreadWorkerReq* request)
{
    // A cancelled or failed run skips its remaining kernels here, which leaves their destinations
    // untouched.
    if (m_canceled.load() || (m_gpuRun.load() && m_gpuErrors.load() > 0))
        return;
    QMutexLocker lock(&m_mutex);
    m_progress = 0;
    // A GPU kernel wakes only the first thread, even when the request lists several bands.
    if (m_gpuRun.load() && m_gpuKernels.value(request->name, false)) {
        request->gpu = true;
        request->activeBands = 1;
    } else {
        request->gpu = false;
        request->activeBands = qMax(1, qMin(m_threads.size(), int(request->bandCount)));
    }
    for (int i = 0; i < m_threads.size(); ++i) {
        ThreadInfo* info = m_threads[i];
        info->active = i < request->activeBands;
        // A thread without a band has nothing to report: it is not woken at all.
        info->finished = !info->active;
        info->progress = request->progressFrom;
    }
    // Sent with m_mutex held: a directly connected slot must not report progress or a finished
    // band, as both take the same mutex.
    emit threadWorkerRequested(request);
    // The lock is let go while the bands are handed out, so early reports need not queue on it.
    lock.unlock();
    for (ThreadInfo* info : qAsConst(m_threads)) {
        if (!info->active)
            continue;
        if (auto* thread = static_cast<ThreadUtil::BandThread*>(info->thread))
            thread->post(runBand, info->threadController, request);
        else
            runBand(info->threadController, request);
    }
    lock.relock();
    // The flags are checked before sleeping, so a band that reported before the relock isn't
    // missed. Returning any earlier would let the caller destroy a request that bands still read.
    while (!allFinished())
        m_bandsDone.wait(&m_mutex);
}

void FilterWorkerController::onThreadWorkerFinished(int threadIndex)
{
    QMutexLocker lock(&m_mutex);
    if (threadIndex < 0 || threadIndex >= m_threads.size())
        return;
    m_threads[threadIndex]->finished = true;
    if (allFinished())
        m_bandsDone.wakeAll();
}

// Averages the active bands, each starting from the progressFrom of its request: in a range from
// 50 to 100, four bands at 70, 50, 50 and 50 give 55. A mean equal to the last one isn't sent
// again.
void FilterWorkerController::onThreadWorkerProgressChanged(int threadIndex, int progress)
{
    QMutexLocker lock(&m_mutex);
    if (threadIndex < 0 || threadIndex >= m_threads.size())
        return;
    m_threads[threadIndex]->progress = progress;
    double sum = 0;
    int active = 0;
    for (const ThreadInfo* info : qAsConst(m_threads)) {
        if (info->active) {
            sum += info->progress;
            ++active;
        }
    }
    if (active == 0)
        return;
    const int mean = int(std::round(sum / active));
    if (mean != m_progress) {
        m_progress = mean;
        emitProgressChanged(mean);
    }
}

void FilterWorkerController::emitProgressChanged(int progress)
{
    // Holding the mutex across check and post keeps forgetProcessor from completing in between, so
    // the call is never posted to a processor already forgotten.
    QMutexLocker lock(&m_processorMutex);
    if (m_processor)
        QMetaObject::invokeMethod(m_processor, "onProgressChanged", Qt::QueuedConnection, Q_ARG(int, progress));
}

// Acts only on the processor being served now; a request still waiting in the queue isn't
// affected.
void FilterWorkerController::cancel(FilterProcessor* processor)
{
    QMutexLocker lock(&m_processorMutex);
    if (processor && processor == m_processor && m_cancelable.load())
        m_canceled.store(true);
}

// Clears m_canceled, so callers must work out the status first. With m_processor reset, later
// progress is dropped, and a processor forgotten during the run gets no result.
void FilterWorkerController::finish(const QImage& image, const ActionProperty& actionProperty, int status)
{
    m_cancelable.store(false);
    m_canceled.store(false);
    QMutexLocker lock(&m_processorMutex);
    FilterProcessor* target = m_processor;
    m_processor = nullptr;
    if (target)
        QMetaObject::invokeMethod(target, "onProcessFinished", Qt::QueuedConnection, Q_ARG(QImage, image),
                                  Q_ARG(ActionProperty, actionProperty), Q_ARG(int, status));
}

void FilterWorkerController::processImage(FilterProcessor* filterProcessor, FilterWorker* worker, QImage srcImage,
                                          ActionProperty actionProperty, int options, int progressStart,
                                          int progressEnd)
{
    {
        QMutexLocker lock(&m_processorMutex);
        // A processor destroyed before its request came up takes its worker with it.
        if (!m_liveProcessors.contains(filterProcessor))
            return;
        m_processor = filterProcessor;
        m_running = filterProcessor;
    }
    // Its destructor runs on each return below, after the worker's last use, and wakes
    // forgetProcessor.
    struct RunEnd {
        FilterWorkerController* c;
        ~RunEnd()
        {
            QMutexLocker lock(&c->m_processorMutex);
            c->m_running = nullptr;
            c->m_runDone.wakeAll();
        }
    } runEnd{this};
    const QImage prepared = worker ? worker->prepareSource(srcImage) : srcImage;
    // Bit 0 of the options allows cancelling.
    m_cancelable.store(options & 1);
    m_canceled.store(false);
    // The GPU switch is read once per run, so a change made meanwhile applies from the next
    // request.
    m_gpuRun.store(m_gpuEnabled.load());
    m_gpuErrors.store(0);

    // With nothing to compute, the source goes back unchanged.
    if (!worker || prepared.isNull()) {
        finish(srcImage, actionProperty, m_canceled.load() ? 1 : 0);
        return;
    }

    worker->setController(this);
    const QVariantMap parameters = actionProperty.parameters();
    QImage result = worker->process(prepared, parameters, progressStart, progressEnd);
    // The second pass replaces the first result completely. With m_gpuRun off, runRequest sends
    // every kernel to the threads. Without the fallback the unfiltered source is returned with
    // status 0.
    if (!m_canceled.load() && m_gpuRun.load() && m_gpuErrors.load() > 0) {
        if (m_cpuFallbackEnabled.load()) {
            m_gpuRun.store(false);
            m_gpuErrors.store(0);
            result = worker->process(prepared, parameters, progressStart, progressEnd);
        } else {
            result = srcImage;
        }
    }
    int status = 0;
    // Status 1 comes with a null image, so partly written pixels never reach the processor.
    if (m_canceled.load()) {
        status = 1;
        result = QImage();
    }
    finish(result, actionProperty, status);
}
