#include "FilterProcessor.h"

#include "filter/FilterWorker.h"
#include "filter/FilterWorkerController.h"
#include "filter/FilterWorkerControllerHolder.h"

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
    if (worker && actionProperty.resetCache())
        worker->resetCache(QVariant());
    emit processRequested(this, worker, source, actionProperty, options, progressStart, progressEnd);
}

void FilterProcessor::cancel()
{
    FilterWorkerControllerHolder::instance()->controller()->cancel(this);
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
