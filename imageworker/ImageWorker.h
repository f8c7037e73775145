#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVariantMap>
#include <QWaitCondition>

struct ImageThreadWorkerReq;

namespace ThreadUtil {

class ImageThreadWorker;
class ImageThreadWorkerController;

// The pool of one kernel run: one band thread per thread of the machine (at most 16), built and
// torn down per call. The band threads are taken from the process's parked ones (BandThread)
// as the run needs them and given back with the pool, so a run starts and joins no thread.
class ImageWorker : public QThread {
    Q_OBJECT

public:
    struct ThreadInfo {
        virtual ~ThreadInfo();

        // Taken from the cache for the first band this info runs; given back, not ended.
        QThread* thread = nullptr;
        bool active = false;
        bool finished = true;
        int progress = 0;
        int threadIndex = 0;
        ImageThreadWorkerController* controller = nullptr;
    };

    // threads <= 0 takes the machine's (ThreadUtil::imageWorkerThreadCount).
    explicit ImageWorker(QObject* parent = nullptr, int threads = 0);
    ~ImageWorker() override;

    int threadCount() const { return m_threadInfos.size(); }

    // Cuts [0, count) into bands, hands them to the band threads and blocks until every thread
    // has finished. A count below 1 returns at once: there is no band to give a kernel.
    void runBands(ImageThreadWorkerReq* request, const QVariantMap& parameters, int count, int progressFrom = 0,
                  int progressTo = 100);

signals:
    void threadWorkerRequested(ImageThreadWorkerReq* request);
    void progressChanged(int progress);

public slots:
    void onThreadWorkerFinished(int threadIndex);
    void onThreadWorkerProgressChanged(int threadIndex, int progress);

protected:
    void run() override;

private:
    bool allFinished() const;

    QMutex m_mutex;
    QWaitCondition m_finished;
    QList<ThreadInfo*> m_threadInfos;
    int m_lastProgress = 0;
};

// Lives on one band thread and runs the request's kernel there.
class ImageThreadWorkerController : public QObject {
    Q_OBJECT

public:
    ImageThreadWorkerController(int threadIndex, ImageWorker* pool, ImageWorker::ThreadInfo* info);
    ~ImageThreadWorkerController() override;

    ImageThreadWorker* worker() const { return m_worker; }
    // Called by the worker on this band thread.
    void reportProgress(int progress);

public slots:
    void runWorker(ImageThreadWorkerReq* request);

private:
    int m_threadIndex;
    ImageWorker* m_pool;
    ImageThreadWorker* m_worker;
    ImageWorker::ThreadInfo* m_info;
};

} // namespace ThreadUtil
