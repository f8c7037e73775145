#pragma once

#include "editor/core/ActionProperty.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QWaitCondition>

#include <atomic>

class FilterProcessor;
class FilterThreadWorkerController;
#include "editor/filter/FilterWorker.h"
class QThread;
struct FilterThreadWorkerReq;

// Runs every filter worker, one request at a time, on the controller thread, and each kernel
// dispatch on its band threads.
class FilterWorkerController : public QObject {
    Q_OBJECT
public:
    struct ThreadInfo {
        virtual ~ThreadInfo();
        QThread* thread = nullptr;
        bool active = false;
        bool finished = true;
        int progress = 0;
        FilterThreadWorkerController* threadController = nullptr;
    };

    // threads 0 means max(1, min(ideal thread count, 16)); other values are for tests and tools.
    explicit FilterWorkerController(int threads = 0, QObject* parent = nullptr);
    ~FilterWorkerController() override;

    static int defaultThreadCount();
    // Threads of the controllers made after it with threads 0 (the program's shared one among
    // them); 0 goes back to the processor count. For tools that must run filters on fewer threads.
    static void setDefaultThreadCount(int threads);

    void runRequest(FilterThreadWorkerReq* request);
    void cancel(FilterProcessor* processor);
    bool isCanceled() const { return m_canceled.load(); }
    int threadCount() const { return m_threads.size(); }
    bool isGpuRun() const { return m_gpuRun.load(); }
    int gpuErrors() const { return m_gpuErrors.load(); }
    void setGpuError(int count) { m_gpuErrors.store(count); }
    QMutex* sharedMutex() { return &m_sharedMutex; }
    QHash<QString, bool> gpuKernels() const { return m_gpuKernels; }

    void setGpuEnabled(bool on) { m_gpuEnabled.store(on); }
    bool isGpuEnabled() const { return m_gpuEnabled.load(); }
    void setCpuFallbackEnabled(bool on) { m_cpuFallbackEnabled.store(on); }
    bool isCpuFallbackEnabled() const { return m_cpuFallbackEnabled.load(); }

    // Processors announce themselves so that no result is sent to one that is gone.
    void registerProcessor(FilterProcessor* processor);
    void forgetProcessor(FilterProcessor* processor);

public slots:
    void processImage(FilterProcessor* filterProcessor, FilterWorker* worker, QImage srcImage,
                      ActionProperty actionProperty, int options, int progressStart, int progressEnd);
    void emitProgressChanged(int progress);
    void onThreadWorkerProgressChanged(int threadIndex, int progress);
    void onThreadWorkerFinished(int threadIndex);

signals:
    void threadWorkerRequested(FilterThreadWorkerReq* request);

private:
    bool allFinished() const;
    void finish(const QImage& image, const ActionProperty& actionProperty, int status);

    QList<ThreadInfo*> m_threads;
    int m_progress = 0;
    QMutex m_mutex;
    QWaitCondition m_bandsDone;
    // Written by the submitting thread or the band threads, read by the others.
    std::atomic<bool> m_cancelable{false};
    std::atomic<bool> m_canceled{false};
    QHash<QString, bool> m_gpuKernels;
    std::atomic<bool> m_gpuEnabled{false};
    std::atomic<bool> m_cpuFallbackEnabled{true};
    std::atomic<bool> m_gpuRun{false};
    std::atomic<int> m_gpuErrors{0};
    QMutex m_sharedMutex;
    // Guards m_processor and m_liveProcessors; results and progress are posted under it.
    mutable QMutex m_processorMutex;
    FilterProcessor* m_processor = nullptr;
    QSet<FilterProcessor*> m_liveProcessors;
    // The processor whose worker is running now; forgetting it waits on m_runDone.
    FilterProcessor* m_running = nullptr;
    QWaitCondition m_runDone;
};
