#include "imageworker/ImageThreadWorker.h"

#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ImageWorker.h"

#include <algorithm>
#include <cmath>

namespace ThreadUtil {

ImageThreadWorker::ImageThreadWorker(ImageThreadWorkerController* controller)
    : m_controller(controller)
{
    const QList<QPair<QString, ImageKernel>> table = registeredImageKernels();
    m_kernels.reserve(table.size());
    for (const auto& row : table)
        m_kernels.insert(row.first, Entry{row.second, false});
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
