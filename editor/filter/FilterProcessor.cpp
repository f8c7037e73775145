/*
 * Connects a page to the shared filter controller: process emits a request, and the two slots pass
 * progress and results on as signals. Results arrive as queued events, which lets cancelAndDrain
 * wait for running work by delivering just those events.
 */
#include "editor/filter/FilterProcessor.h"

#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerControllerHolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

FilterProcessor::FilterProcessor(QObject* parent)
    : QObject(parent)
{
    m_reportProgress = true;
    FilterWorkerControllerHolder::instance()->connectProcessor(this);
}

FilterProcessor::~FilterProcessor()
{
    FilterWorkerControllerHolder::instance()->controller()->forgetProcessor(this);
}

void FilterProcessor::process(FilterWorker* worker, const QImage& source, const ActionProperty& actionProperty,
                              int options, int progressStart, int progressEnd)
{
    // The reset precedes the emit, so this request cannot start on the old cache.
    if (worker && actionProperty.resetCache())
        worker->resetCache(QVariant());
    emit processRequested(this, worker, source, actionProperty, options, progressStart, progressEnd);
}

void FilterProcessor::cancel()
{
    FilterWorkerControllerHolder::instance()->controller()->cancel(this);
}

void FilterProcessor::deliverResults()
{
    // Queued slot calls are posted as MetaCall events; Qt requires this call to be made on the
    // receiver's own thread.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void FilterProcessor::cancelAndDrain(QObject* owner, int& runsInFlight)
{
    if (runsInFlight <= 0)
        return;
    disconnect(this, &FilterProcessor::processFinished, owner, nullptr);
    disconnect(this, &FilterProcessor::progressChanged, owner, nullptr);
    int* count = &runsInFlight;
    // Connected after the disconnects above, which would remove it as well. Each delivered result
    // lowers the owner's count by one, so with two runs in flight the loop ends after the second
    // delivery or at the time limit.
    const QMetaObject::Connection counting =
        connect(this, &FilterProcessor::processFinished, owner, [count]() { --*count; });
    cancel();
    QElapsedTimer timer;
    timer.start();
    while (true) {
        deliverResults();
        if (runsInFlight <= 0 || timer.elapsed() >= 30000)
            break;
        QThread::msleep(1);
    }
    // The lambda holds the address of the owner's counter, so the connection must not outlast this
    // call.
    disconnect(counting);
}

void FilterProcessor::onProgressChanged(int value)
{
    if (m_reportProgress)
        emit progressChanged(value);
}

void FilterProcessor::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    emit processFinished(image, actionProperty, filterResult);
}
