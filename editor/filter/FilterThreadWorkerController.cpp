/*
 * Ties one thread index to one worker that it owns. Work goes down to the band with that index,
 * while progress, cancel checks and GPU errors go up to the filter controller, if set.
 */
#include "editor/filter/FilterThreadWorkerController.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterThreadWorker.h"

FilterThreadWorkerController::FilterThreadWorkerController(int threadIndex, FilterWorkerController* controller)
    : m_threadIndex(threadIndex), m_controller(controller), m_worker(nullptr)
{
    m_worker = new FilterThreadWorker(this);
}

FilterThreadWorkerController::~FilterThreadWorkerController()
{
    delete m_worker;
}

void FilterThreadWorkerController::setProgress(int value)
{
    if (m_controller)
        m_controller->onThreadWorkerProgressChanged(m_threadIndex, value);
}

bool FilterThreadWorkerController::isCanceled() const
{
    return m_controller && m_controller->isCanceled();
}

void FilterThreadWorkerController::setGpuError(int count)
{
    if (m_controller)
        m_controller->setGpuError(count);
}

QMutex* FilterThreadWorkerController::sharedMutex() const
{
    return m_controller ? m_controller->sharedMutex() : nullptr;
}

void FilterThreadWorkerController::runWorker(FilterThreadWorkerReq* request)
{
    // A thread beyond the active bands skips the kernel but still reports that it finished: with 3
    // active bands, index 3 only reports. The request must not be null.
    if (m_threadIndex < request->activeBands)
        m_worker->runWorker(request, m_threadIndex);
    if (m_controller)
        m_controller->onThreadWorkerFinished(m_threadIndex);
}
