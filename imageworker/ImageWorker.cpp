/*
 * Splits a number of work units into contiguous bands, runs a kernel on them in parallel and holds
 * the caller until every band has reported. runBands fills one parameter map per band and posts
 * runBand to cached threads; there the controller runs its worker and reports back to the pool.
 * Progress and finish reports arrive on the band threads, so m_mutex guards the per-thread
 * progress and finished flags, and m_finished wakes the caller.
 */
#include "imageworker/ImageWorker.h"

#include "imageworker/BandThread.h"
#include "imageworker/ImageThreadWorker.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ThreadUtil.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace ThreadUtil {

namespace {

// Runs on a band thread: the band, then its report, after which the pool may be gone.
void runBand(void* controller, void* request)
{
    // The casts undo the void pointers given to post, so the order of arguments there must stay
    // controller, then request.
    static_cast<ImageThreadWorkerController*>(controller)->runWorker(static_cast<ImageThreadWorkerReq*>(request));
}

} // namespace

ImageWorker::ThreadInfo::~ThreadInfo()
{
    // The thread goes back to the cache, parked for the next run.
    BandThread::giveBack(static_cast<BandThread*>(thread));
    // The controller takes its worker along.
    delete controller;
}

ImageWorker::ImageWorker(QObject* parent, int threads)
    : QThread(parent)
{
    static const int registered = qRegisterMetaType<ImageThreadWorkerReq*>("ImageThreadWorkerReq*");
    Q_UNUSED(registered);
    // A request has only MaxBands map slots, so asking for 40 threads gives 16; zero or less takes
    // the default count.
    const int count = threads > 0 ? std::min(threads, int(ImageThreadWorkerReq::MaxBands)) : imageWorkerThreadCount();
    for (int i = 0; i < count; ++i) {
        auto* info = new ThreadInfo;
        // The index equals the position in m_threadInfos, and the report handlers rely on that to
        // find the entry.
        info->threadIndex = i;
        // The band thread is taken from the cache when a run first gives this info a band.
        info->controller = new ImageThreadWorkerController(i, this, info);
        m_threadInfos.append(info);
    }
}

ImageWorker::~ImageWorker()
{
    {
        QMutexLocker locker(&m_mutex);
        m_finished.wakeAll();
    }
    qDeleteAll(m_threadInfos);
    m_threadInfos.clear();
    // Destroying a QThread that is still running is fatal in Qt, so its event loop is ended and
    // waited for.
    if (isRunning()) {
        quit();
        wait();
    }
}

void ImageWorker::run()
{
    exec();
}

// Blocks until all bands are done, which lets the request live on the caller's stack. A count
// below 1 returns at once and runs nothing.
void ImageWorker::runBands(ImageThreadWorkerReq* request, const QVariantMap& parameters, int count, int progressFrom,
                           int progressTo)
{
    if (count < 1 || m_threadInfos.isEmpty())
        return;
    const int threads = m_threadInfos.size();
    const int perBand = count / threads;
    const int bands = perBand < 1 ? count : threads;
    // The first rest bands take one extra unit. Ten units on 4 threads give 0-3, 3-6, 6-8 and
    // 8-10, ends excluded; 3 units on 4 threads give 3 bands of one unit.
    const int rest = count - perBand * bands;
    request->bandCount = bands;
    request->taken = 0;
    request->progressFrom = progressFrom;
    request->progressTo = progressTo;
    for (int k = 0; k < bands; ++k) {
        const int start = k * perBand + std::min(k, rest);
        const int end = k == bands - 1 ? count : start + perBand + (k < rest ? 1 : 0);
        QVariantMap band = parameters;
        band.insert(QStringLiteral("threadIndex"), k);
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        request->bandMaps[k] = band;
    }
    request->activeCount = std::max(1, std::min(threads, bands));
    {
        // All flags are set before the first post: a quick band may finish while others are still
        // being posted, and a later reset would erase its report.
        QMutexLocker locker(&m_mutex);
        for (ThreadInfo* info : qAsConst(m_threadInfos)) {
            info->active = info->threadIndex < request->activeCount;
            // A thread without a band has nothing to report: it is not woken at all.
            info->finished = !info->active;
            info->progress = progressFrom;
        }
    }
    emit threadWorkerRequested(request);
    // No lock is held in this loop, since a band run right here locks m_mutex in its own reports.
    for (ThreadInfo* info : qAsConst(m_threadInfos)) {
        if (!info->active)
            continue;
        if (!info->thread)
            info->thread = BandThread::take();
        if (!info->thread) {
            // No thread could be started: the band runs here rather than never.
            runBand(info->controller, request);
            continue;
        }
        // The info keeps its thread between runs, so the move is needed only after a thread is
        // first taken.
        if (info->controller->thread() != info->thread)
            info->controller->moveToThread(info->thread);
        static_cast<BandThread*>(info->thread)->post(runBand, info->controller, request);
    }
    // Reports change the flags under this same mutex, so a finish cannot slip in between the check
    // and the wait.
    QMutexLocker locker(&m_mutex);
    // A wake-up before the last finish puts the caller back to waiting.
    while (!allFinished())
        m_finished.wait(&m_mutex);
}

// Call with m_mutex held. Entries without a band were marked finished beforehand and do not delay
// the result.
bool ImageWorker::allFinished() const
{
    return std::all_of(m_threadInfos.cbegin(), m_threadInfos.cend(), [](const ThreadInfo* i) { return i->finished; });
}

void ImageWorker::onThreadWorkerFinished(int threadIndex)
{
    QMutexLocker locker(&m_mutex);
    if (threadIndex < 0 || threadIndex >= m_threadInfos.size())
        return;
    m_threadInfos[threadIndex]->finished = true;
    if (allFinished()) {
        // The caller must regain m_mutex before it can return from its wait, so the pool still
        // exists when exit is called.
        m_finished.wakeAll();
        exit(0);
    }
}

void ImageWorker::onThreadWorkerProgressChanged(int threadIndex, int progress)
{
    QMutexLocker locker(&m_mutex);
    if (threadIndex < 0 || threadIndex >= m_threadInfos.size())
        return;
    m_threadInfos[threadIndex]->progress = progress;
    double sum = 0.0;
    int active = 0;
    for (const ThreadInfo* info : qAsConst(m_threadInfos)) {
        if (info->active) {
            // Bands that have not reported yet count with the starting value: 40, 20, 20 and 20
            // average to 25.
            sum += info->progress;
            ++active;
        }
    }
    if (active == 0)
        return;
    const int average = int(std::floor(sum / active + 0.5));
    if (average != m_lastProgress) {
        m_lastProgress = average;
        // Emitted with m_mutex held, so a directly connected slot runs under the lock.
        emit progressChanged(average);
    }
}

ImageThreadWorkerController::ImageThreadWorkerController(int threadIndex, ImageWorker* pool,
                                                         ImageWorker::ThreadInfo* info)
    : m_threadIndex(threadIndex)
    , m_pool(pool)
    , m_worker(new ImageThreadWorker(this))
    , m_info(info)
{
}

ImageThreadWorkerController::~ImageThreadWorkerController()
{
    delete m_worker;
}

void ImageThreadWorkerController::reportProgress(int progress)
{
    m_pool->onThreadWorkerProgressChanged(m_threadIndex, progress);
}

// Runs on the band's thread and reads only its own map, so the maps need no lock. After the finish
// report the request may be gone as well.
void ImageThreadWorkerController::runWorker(ImageThreadWorkerReq* request)
{
    if (m_threadIndex < request->activeCount && m_threadIndex < request->bandCount)
        m_worker->run(request, &request->bandMaps[m_threadIndex]);
    // The last touch of the pool: once every band has reported, the caller may free it.
    m_pool->onThreadWorkerFinished(m_threadIndex);
}

} // namespace ThreadUtil
