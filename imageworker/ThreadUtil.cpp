#include "imageworker/ThreadUtil.h"

#include "imageworker/ImageKernels.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ImageWorker.h"

#include <QObject>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

std::atomic<int> forcedThreadCount{0};

QThreadPool* imageWorkerPool()
{
    // Lives until process exit: a kernel may still be waited for while statics are destroyed.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(ThreadUtil::imageWorkerThreadCount());
        p->setExpiryTimeout(30000);
        return p;
    }();
    return pool;
}

} // namespace

namespace ThreadUtil {

int imageWorkerThreadCount()
{
    const int forced = forcedThreadCount.load();
    if (forced > 0)
        return forced;
    return std::max(1, std::min(QThread::idealThreadCount(), 16));
}

void setImageWorkerThreadCount(int threads)
{
    forcedThreadCount.store(std::max(0, std::min(threads, 16)));
}

void runBands(int count, const std::function<void(int start, int end)>& body)
{
    if (count <= 0 || !body)
        return;
    const int bands = std::min(count, imageWorkerThreadCount());
    // Even bands, the first count % bands one unit longer: a rounded-up step would leave
    // threads idle (36 units on 15 threads would fill only 12 bands of 3).
    const int base = count / bands, longer = count % bands;
    const auto bandStart = [base, longer](int b) { return b * base + std::min(b, longer); };
    QSemaphore done;
    int started = 0;
    // Band 0 runs here; the others go to the pool. A band the pool cannot take at once (a kernel
    // already running on every pool thread calls in again) also runs here, so nothing waits for
    // a thread that never comes.
    for (int b = 1; b < bands; ++b) {
        const int start = bandStart(b);
        const int end = bandStart(b + 1);
        QRunnable* job = QRunnable::create([&body, &done, start, end] {
            body(start, end);
            done.release();
        });
        if (imageWorkerPool()->tryStart(job)) {
            ++started;
        } else {
            delete job;
            body(start, end);
        }
    }
    body(0, bandStart(1));
    done.acquire(started);
}

void runBandsShared(int count, const std::function<void(int start, int end)>& body)
{
    if (count <= 0 || !body)
        return;
    const int threads = imageWorkerThreadCount();
    const int run = std::max(1, count / (4 * threads));
    const int runs = (count + run - 1) / run;
    const int helpers = std::min(runs, threads) - 1;
    if (helpers <= 0) {
        body(0, count);
        return;
    }
    // A helper that starts after the last run was taken finds nothing left; it may outlive this
    // call, so what it reads is shared, and it reaches body only through a run it has taken.
    struct Share {
        std::atomic<int> next{0};
        std::atomic<int> left{0};
        QSemaphore finished;
    };
    const auto share = std::make_shared<Share>();
    share->left.store(runs);
    const auto* work = &body;
    const auto takeRuns = [share, work, run, runs, count] {
        for (int r = share->next.fetch_add(1); r < runs; r = share->next.fetch_add(1)) {
            (*work)(r * run, std::min(count, (r + 1) * run));
            if (share->left.fetch_sub(1) == 1)
                share->finished.release();
        }
    };
    for (int i = 0; i < helpers; ++i) {
        QRunnable* job = QRunnable::create(takeRuns);
        if (!imageWorkerPool()->tryStart(job)) {
            delete job;
            break;
        }
    }
    takeRuns();
    share->finished.acquire();
}

void runImageKernel(const QString& name, const QVariantMap& parameters, int count)
{
    runImageKernel(name, parameters, count, 0, 100);
}

void runImageKernel(const QString& name, const QVariantMap& parameters, int count, int progressFrom,
                    int progressTo, QObject* receiver, const char* slot)
{
    // Without a unit there is no band map holding the caller's keys to give a kernel.
    if (count < 1)
        return;
    ImageThreadWorkerReq request;
    request.kernelName = name;
    {
        ImageWorker pool;
        if (receiver && slot)
            QObject::connect(&pool, SIGNAL(progressChanged(int)), receiver, slot, Qt::DirectConnection);
        pool.runBands(&request, parameters, count, progressFrom, progressTo);
    }
}

} // namespace ThreadUtil
