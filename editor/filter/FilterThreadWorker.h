#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

class FilterThreadWorker;
class FilterThreadWorkerController;
class QMutex;
struct FilterThreadWorkerReq;

// A kernel processes one band (rows, columns or items) of a request.
using FilterKernel = void (*)(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

struct FilterKernelEntry {
    FilterKernel kernel = nullptr;
    bool gpu = false;
};

// Fills the registry with every kernel by name. The kernels sit above this framework and
// define it (editor/kernels/KernelTable.cpp), so the framework includes none of them.
void registerKernelTable(QHash<QString, FilterKernelEntry>& kernels);

// The kernel registry of one band thread and the band context of the kernel it runs.
class FilterThreadWorker {
public:
    explicit FilterThreadWorker(FilterThreadWorkerController* controller);
    virtual ~FilterThreadWorker();

    void runWorker(FilterThreadWorkerReq* request, int bandIndex);
    QHash<QString, bool> gpuFlags() const;
    bool contains(const QString& name) const { return m_kernels.contains(name); }
    int kernelCount() const { return m_kernels.size(); }

    bool isCanceled() const;
    void setProgress(int percent);
    // Band progress: initProgress once per band, stepProgress after each item; a value is
    // reported only when its rounded percentage changes.
    void initProgress(int first, int last, int progressFrom, int progressTo);
    void stepProgress(int n);
    int progressPosition() const { return m_position; }
    QMutex* sharedMutex() const;
    FilterThreadWorkerController* controller() const { return m_controller; }
    // A GPU kernel that gives up its GPU run records it here; the framework reruns on the CPU.
    void setGpuError(int count);

private:
    FilterThreadWorkerController* m_controller;
    // Band progress counter, written only by this band thread.
    int m_position = 0;
    int m_done = 0;
    double m_scale = 0;
    double m_current = 0;
    int m_lastReported = 0;
    int m_base = 0;
    int m_to = 0;
    QHash<QString, FilterKernelEntry> m_kernels;
};
