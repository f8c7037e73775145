#include "imageworker/ImageWorker.h"

#include "imageworker/BandEventDispatcher.h"
#include "imageworker/ImageThreadWorker.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ThreadUtil.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// The pool's threads are started anew for every run. With the default 8 MB stacks, nine of
// them overflow the C library's cache of freed stacks, so each run maps, guards and unmaps
// stacks again (every unmap interrupting all the process's cores); small stacks stay cached.
// The kernels keep their work in heap blocks, so this is ample.
constexpr uint kBandThreadStack = 2u << 20;

} // namespace

namespace ThreadUtil {

ImageWorker::ThreadInfo::~ThreadInfo()
{
    if (thread) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    delete controller;
}

ImageWorker::ImageWorker(QObject* parent, int threads)
    : QThread(parent)
{
    static const int registered = qRegisterMetaType<ImageThreadWorkerReq*>("ImageThreadWorkerReq*");
    Q_UNUSED(registered);
    setStackSize(kBandThreadStack);
    const int count = threads > 0 ? std::min(threads, int(ImageThreadWorkerReq::MaxBands)) : imageWorkerThreadCount();
    for (int i = 0; i < count; ++i) {
        auto* info = new ThreadInfo;
        info->threadIndex = i;
        info->thread = new QThread;
        info->thread->setStackSize(kBandThreadStack);
        info->controller = new ImageThreadWorkerController(i, this, info);
        info->controller->moveToThread(info->thread);
        connect(this, &ImageWorker::threadWorkerRequested, info->controller, &ImageThreadWorkerController::runWorker);
        m_threadInfos.append(info);
    }
}

ImageWorker::~ImageWorker()
{
    {
        QMutexLocker locker(&m_mutex);
        m_finished.wakeAll();
    }
    // All threads told to stop first, so they wind down together rather than one by one.
    for (ThreadInfo* info : qAsConst(m_threadInfos)) {
        if (info->thread)
            info->thread->quit();
    }
    qDeleteAll(m_threadInfos);
    m_threadInfos.clear();
    if (isRunning()) {
        quit();
        wait();
    }
}

void ImageWorker::run()
{
    exec();
}

void ImageWorker::runBands(ImageThreadWorkerReq* request, const QVariantMap& parameters, int count, int progressFrom,
                           int progressTo)
{
    if (count < 1 || m_threadInfos.isEmpty())
        return;
    // The pool's loop starts first, so its thread is up and gone by the time the pool is torn
    // down. A thread deletes its dispatcher as it ends: each start needs one of its own.
    wait();
    if (!eventDispatcher())
        setEventDispatcher(new BandEventDispatcher);
    start(QThread::InheritPriority);
    const int threads = m_threadInfos.size();
    const int perBand = count / threads;
    const int bands = perBand < 1 ? count : threads;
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
    for (ThreadInfo* info : qAsConst(m_threadInfos)) {
        info->active = info->threadIndex < request->activeCount;
        info->finished = false;
        info->progress = progressFrom;
        // A thread of an earlier run ends its loop by itself: let it end (and drop its
        // dispatcher) before it is started again, or the request would reach a loop that is
        // about to stop.
        info->thread->wait();
    }
    // The request is queued before the band threads start, so each finds it as its event loop
    // begins instead of first going to sleep and being woken for it. The lock is not held while
    // they start: bands that finish or report progress early would queue up on it.
    emit threadWorkerRequested(request);
    for (ThreadInfo* info : qAsConst(m_threadInfos)) {
        // One left by a start that failed is used again rather than leaked.
        if (!info->thread->eventDispatcher())
            info->thread->setEventDispatcher(new BandEventDispatcher);
        info->thread->start(QThread::InheritPriority);
    }
    QMutexLocker locker(&m_mutex);
    // A wake-up before the last finish puts the caller back to waiting.
    while (!allFinished())
        m_finished.wait(&m_mutex);
}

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
            sum += info->progress;
            ++active;
        }
    }
    if (active == 0)
        return;
    const int average = int(std::floor(sum / active + 0.5));
    if (average != m_lastProgress) {
        m_lastProgress = average;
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

void ImageThreadWorkerController::runWorker(ImageThreadWorkerReq* request)
{
    if (m_threadIndex < request->activeCount && m_threadIndex < request->bandCount)
        m_worker->run(request, &request->bandMaps[m_threadIndex]);
    m_pool->onThreadWorkerFinished(m_threadIndex);
    // A pool serves one request: the loop ends now rather than sleeping until the pool's
    // destructor wakes it to quit, so tearing the pool down waits for no wake-up.
    if (m_info && QThread::currentThread() == m_info->thread)
        m_info->thread->quit();
}

} // namespace ThreadUtil
