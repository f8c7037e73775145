#include "editor/color/Filter3DlutManagerWorker.h"

Filter3DlutManagerWorker::Filter3DlutManagerWorker() = default;

Filter3DlutManagerWorker::~Filter3DlutManagerWorker()
{
    for (const Entry& entry : qAsConst(m_workers))
        delete entry.worker;
}

void Filter3DlutManagerWorker::registerWorker(const QString& name, FilterWorker* worker, int kind)
{
    FilterWorker* previous = m_workers.value(name).worker;
    m_workers.insert(name, Entry{worker, kind});
    if (previous && previous != worker)
        delete previous;
}

FilterWorker* Filter3DlutManagerWorker::registeredWorker(const QString& name) const
{
    return m_workers.value(name).worker;
}

int Filter3DlutManagerWorker::kind(const QString& name) const
{
    return m_workers.value(name).kind;
}

QImage Filter3DlutManagerWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
