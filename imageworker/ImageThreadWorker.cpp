#include "imageworker/ImageThreadWorker.h"

#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ImageWorker.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace ThreadUtil {

namespace {

// Every pool thread of every run gets its table as a shared copy of one built from the
// registry, built anew only when the registry has changed since: the registry's list is
// copied on write, so a kept copy sharing its data shows it is unchanged.
QHash<QString, ImageThreadWorker::Entry> kernelTable()
{
    struct Cache {
        QMutex mutex;
        QList<QPair<QString, ImageKernel>> builtFrom;
        QHash<QString, ImageThreadWorker::Entry> table;
    };
    // Kept to process exit: a pool may still be built while statics are destroyed.
    static Cache* const cache = new Cache;
    const QList<QPair<QString, ImageKernel>> rows = registeredImageKernels();
    QMutexLocker locker(&cache->mutex);
    if (!rows.isSharedWith(cache->builtFrom) || cache->table.isEmpty()) {
        QHash<QString, ImageThreadWorker::Entry> fresh;
        fresh.reserve(rows.size());
        for (const auto& row : rows)
            fresh.insert(row.first, ImageThreadWorker::Entry{row.second, false});
        cache->table = fresh;
        cache->builtFrom = rows;
    }
    return cache->table;
}

} // namespace

ImageThreadWorker::ImageThreadWorker(ImageThreadWorkerController* controller)
    : m_controller(controller)
    , m_kernels(kernelTable())
{
}

void ImageThreadWorker::run(ImageThreadWorkerReq* request, QVariantMap* band)
{
    const auto it = m_kernels.constFind(request->kernelName);
    if (it == m_kernels.constEnd() || !it->function)
        return;
    m_progressFrom = request->progressFrom;
    m_progressTo = request->progressTo;
    it->function(request, band, this);
}

void ImageThreadWorker::initProgress(int first, int last)
{
    m_currentUnit = first;
    m_unitsDone = 0;
    m_scale = double(std::max(0, m_progressTo - m_progressFrom)) / double(std::max(1, last - first));
    m_value = m_progressFrom;
    m_lastReported = m_progressFrom;
}

void ImageThreadWorker::stepProgress()
{
    ++m_currentUnit;
    ++m_unitsDone;
    m_value = m_progressFrom + m_unitsDone * m_scale;
    const int rounded = int(std::floor(m_value + 0.5));
    if (rounded != m_lastReported) {
        m_lastReported = rounded;
        progressChanged(rounded);
    }
}

bool ImageThreadWorker::hasKernel(const QString& name) const
{
    const auto it = m_kernels.constFind(name);
    return it != m_kernels.constEnd() && it->function;
}

void ImageThreadWorker::progressChanged(int progress)
{
    if (m_controller)
        m_controller->reportProgress(progress);
}

} // namespace ThreadUtil
