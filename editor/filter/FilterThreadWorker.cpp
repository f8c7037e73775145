/*
 * Runs one band of a request through the kernel registered under the request's name. The kernel
 * receives this worker and calls back into it for progress, cancel checks, the shared mutex and
 * GPU errors, which are passed on to the controller if there is one.
 */
#include "editor/filter/FilterThreadWorker.h"

#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterThreadWorkerReq.h"

#include <cmath>

FilterThreadWorker::FilterThreadWorker(FilterThreadWorkerController* controller)
    : m_controller(controller)
{
    registerKernelTable(m_kernels);
}

FilterThreadWorker::~FilterThreadWorker() = default;

void FilterThreadWorker::runWorker(FilterThreadWorkerReq* request, int bandIndex)
{
    if (m_kernels.isEmpty() || !request)
        return;
    // An unknown name, an entry without a function or a band index out of range ends the call
    // quietly, with no pixels touched.
    auto it = m_kernels.constFind(request->name);
    if (it == m_kernels.constEnd() || !it->kernel)
        return;
    if (bandIndex < 0 || bandIndex >= request->bands.size())
        return;
    it->kernel(request, request->bands.at(bandIndex), this);
}

QHash<QString, bool> FilterThreadWorker::gpuFlags() const
{
    QHash<QString, bool> flags;
    for (auto it = m_kernels.constBegin(); it != m_kernels.constEnd(); ++it)
        flags.insert(it.key(), it->gpu);
    return flags;
}

bool FilterThreadWorker::isCanceled() const
{
    return m_controller && m_controller->isCanceled();
}

void FilterThreadWorker::setProgress(int percent)
{
    if (m_controller)
        m_controller->setProgress(percent);
}

void FilterThreadWorker::initProgress(int first, int last, int progressFrom, int progressTo)
{
    m_position = first;
    m_done = 0;
    m_lastReported = progressFrom;
    m_base = progressFrom;
    m_to = progressTo;
    m_current = progressFrom;
    // A reversed range counts as empty, so it reports nothing.
    m_scale = double(qMax(progressTo - progressFrom, 0)) / double(qMax(last - first, 1));
}

void FilterThreadWorker::stepProgress(int n)
{
    // The percentage is worked out afresh from the item count, so rounding errors don't add up
    // over a long band.
    m_done += n;
    m_position += n;
    m_current = m_done * m_scale + m_base;
    // Rounded half away from zero.
    const int value = m_current >= 0 ? int(std::floor(m_current + 0.5)) : -int(std::floor(-m_current + 0.5));
    if (value != m_lastReported) {
        m_lastReported = value;
        setProgress(value);
    }
}

QMutex* FilterThreadWorker::sharedMutex() const
{
    return m_controller ? m_controller->sharedMutex() : nullptr;
}

void FilterThreadWorker::setGpuError(int count)
{
    if (m_controller)
        m_controller->setGpuError(count);
}
