/*
 * Keeps workers under their names and deletes them when they are replaced, when the table is
 * cleared and when the set ends. Pointers handed out by worker() are borrowed and end with their
 * entry.
 */
#include "editor/filter/FilterWorkerSet.h"

#include "editor/filter/FilterWorker.h"

#include <utility>

FilterWorkerSet::FilterWorkerSet() = default;

FilterWorkerSet::~FilterWorkerSet()
{
    clear();
}

void FilterWorkerSet::insert(const QString& name, FilterWorker* worker)
{
    // The set owns what it holds: a replaced worker would otherwise never be deleted.
    FilterWorker* previous = m_workers.value(name, nullptr);
    m_workers.insert(name, worker);
    if (previous && previous != worker)
        delete previous;
}

FilterWorker* FilterWorkerSet::worker(const QString& name) const
{
    return m_workers.value(name, nullptr);
}

int FilterWorkerSet::count() const
{
    return m_workers.size();
}

void FilterWorkerSet::resetCaches()
{
    for (FilterWorker* w : qAsConst(m_workers))
        if (w)
            w->resetCache(QVariant());
}

void FilterWorkerSet::setImageSize(const QSize& size)
{
    for (FilterWorker* w : qAsConst(m_workers))
        if (w)
            w->setImageSize(size);
}

void FilterWorkerSet::clear()
{
    // The table is emptied before the first delete, so no deleted worker can be looked up in it
    // while the others are being destroyed.
    const QHash<QString, FilterWorker*> workers = std::exchange(m_workers, {});
    for (FilterWorker* w : workers)
        delete w;
}
