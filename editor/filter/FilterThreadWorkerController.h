#pragma once

#include <QObject>

class FilterThreadWorker;
class FilterWorkerController;
class QMutex;
struct FilterThreadWorkerReq;

// The band thread's end of a dispatch: runs its band and reports progress and completion.
class FilterThreadWorkerController : public QObject {
    Q_OBJECT
public:
    FilterThreadWorkerController(int threadIndex, FilterWorkerController* controller);
    ~FilterThreadWorkerController() override;

    int threadIndex() const { return m_threadIndex; }
    FilterWorkerController* controller() const { return m_controller; }
    FilterThreadWorker* worker() const { return m_worker; }

    // Virtual so a harness can record a band's reports without a filter controller.
    virtual void setProgress(int value);
    bool isCanceled() const;
    void setGpuError(int count);
    QMutex* sharedMutex() const;

public slots:
    void runWorker(FilterThreadWorkerReq* request);

private:
    int m_threadIndex;
    FilterWorkerController* m_controller;
    FilterThreadWorker* m_worker;
};
